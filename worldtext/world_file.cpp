/*
 * Joins the file layer to the text form: a save formats the whole world in memory before
 * replaceFile starts, and a load holds the whole file as a string before parsing it. Both report a
 * std::bad_alloc as an ordinary failure result.
 */
#include "worldtext/world_file.h"

#include <new>
#include <string>

#include "platform/files/files.h"
#include "worldtext/world_text.h"

namespace quillow {

bool writeWorldFile(const std::filesystem::path& path, const World& world) {
    try {
        return replaceFile(path, worldToText(world));
    } catch (const std::bad_alloc&) {
        return false;  // no memory for the text: the old file stays
    }
}

WorldFileStatus readWorldFileStatus(const std::filesystem::path& path, World& world) {
    try {
        std::string text;
        switch (readRegularFile(path, maxWorldFileBytes, text)) {
            case FileRead::read:
                break;
            case FileRead::nothing:
                return WorldFileStatus::missing;
            case FileRead::notRegular:
                return WorldFileStatus::notRegular;
            case FileRead::tooLarge:
                return WorldFileStatus::tooLarge;
            case FileRead::failed:
                return WorldFileStatus::unreadable;
        }
        WorldTextResult result = readWorldText(text);
        // Blank text or a cut after "{" or a comma gives -1, so endsEarly; a cut after a number,
        // as in "{1", gives 1, so notAWorld.
        if (result.status != 0) {
            return result.status < 0 ? WorldFileStatus::endsEarly : WorldFileStatus::notAWorld;
        }
        // The caller's world is first written here, after every check has passed, so each earlier
        // return or bad_alloc leaves it as it was.
        world = std::move(result.world);
        return WorldFileStatus::loaded;
    } catch (const std::bad_alloc&) {
        return WorldFileStatus::unreadable;
    }
}

bool readWorldFile(const std::filesystem::path& path, World& world) {
    return readWorldFileStatus(path, world) == WorldFileStatus::loaded;
}

}  // namespace quillow
