#pragma once
// One player's parsed input map: the settings of the four blocks of the
// input-map language (vj, swipe, map, vkeymap), the delay and cycle lists
// that delayed items and cycle steps index, and the two mapping tables from
// a source item to its destination items (client/input/InputItem.h).
// ParseInputSpecs (client/input/InputMapParser.h) fills it.
//
// A plain value; the input target keeps one per player and reads it under
// its own polling lock.

#include <cstdint>
#include <map>
#include <vector>

struct MapDelayItem {
    int32_t delay = 0; // ms after the source's change, >= 0
    uint32_t item = 0; // the item that then changes
    int32_t pulse = 0; // ms it stays pressed; 0: follows the source's release
};

struct MapCycleItem {
    std::vector<uint32_t> items; // stepped through in order, at least one
};

// Source item -> destination items; an empty list disables the source.
using InputMappingTable = std::map<uint32_t, std::vector<uint32_t>>;

struct InputMap {
    // vj: the virtual joystick.
    int32_t count = 1;
    bool digital = false;
    bool digitaldiagonals = true;
    float damping = 5.0f;
    float vertdeadzonescale = 1.0f;
    float deadzone = 0.005f;
    bool lockhoriz = true;
    bool lockvert = true;
    bool havetapzone = true;

    // swipe: touch and mouse as a pointer.
    bool tapandhold = false;
    bool tapandswipe = false;
    float mouseboost = 1.0f;
    bool onlyifpressed = false;

    // map: the game mapping.
    bool diagonals = true;
    bool stickykeys = false;
    bool flipanaloguex = false;
    bool flipanaloguey = false;
    bool forceanalogue = false;
    bool separatedpad = false;
    bool separatetriggers = false;
    float analoguexscale = 1.0f;
    float analogueyscale = 1.0f;
    bool initialstart = true;
    std::vector<MapDelayItem> mapDelays;
    std::vector<MapCycleItem> mapCycles;
    // Act only while a map block is applied (the automatic mappings).
    bool autojoystick = false;
    bool autoanalogue = false;
    bool autocoinstart = false;
    int32_t automapfire = 1;
    bool autocursorjoy = true;
    bool autowsadcursor = false;
    bool autowsadjoy = false;

    // vkeymap: the virtual-keyboard mapping.
    std::vector<MapDelayItem> vkeyDelays;
    std::vector<MapCycleItem> vkeyCycles;
    bool shifttoggles = true;

    InputMappingTable gameMappings;
    InputMappingTable vkeyMappings;
};
