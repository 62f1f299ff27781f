#include "kite/base/Console.h"

#include "kite/base/Base64.h"
#include "kite/base/ConsoleConnection.h"

#include <cstdlib>

namespace kite2d {

void Console::commandUpload(int /*fd*/) {
    // Reached from a line whose first word is "upload" after other white
    // space: the name is read from the bytes that follow the line.
    if (_current != nullptr)
        _current->input.beginUpload();
}

void Console::commandUploadGroup(ConsoleConnection& client, const std::string& group) {
    if (!client.upload.isOpen())
        return;
    unsigned char* decoded = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(group.data()),
                                    static_cast<unsigned>(group.size()), &decoded);
    ConsoleUploadFile::WriteResult result = ConsoleUploadFile::WriteResult::Written;
    if (decoded != nullptr && length > 0)
        result = client.upload.write(decoded, static_cast<size_t>(length));
    std::free(decoded);

    if (result == ConsoleUploadFile::WriteResult::Written)
        return;
    // A refused upload leaves no file behind; the rest of its line is
    // skipped and the prompt follows at its end.
    client.upload.discard();
    client.input.discardUpload();
    if (result == ConsoleUploadFile::WriteResult::TooLarge)
        Utility::mydprintf(client.fd, "upload: file too large!\n");
    else
        Utility::mydprintf(client.fd, "upload: cannot write the file!\n");
}

} // namespace kite2d
