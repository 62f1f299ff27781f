/*
 * Forwards each provider's reading to the OS timer it stands for.
 */
#include "osa/OSATimeProvider.h"

#include "osa/OSAClock.h"

uint32_t OSANormalTimeProvider::GetTimeMS() { return OSA_ReadMillisecondTimer(); }

uint32_t OSAAccurateTimeProvider::GetTimeMS() { return OSA_ReadAccurateMillisecondTimer(); }
