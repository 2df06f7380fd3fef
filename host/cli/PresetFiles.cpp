/*
 * Loads and saves presets by editing the effect's folder and name parameters and then pressing one
 * of its buttons. Both directions share one helper for the edits and differ in how they check the
 * file: a load tests it before the press, a save compares it before and after. Paths need to have
 * passed isPresetFilePath first, because the helper cuts the extension off by length without
 * looking at it.
 */
#include "PresetFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ostrel/host/Host.h"

namespace ostrel {
namespace cli {

using host::HostError;

namespace {

const char kExtension[] = ".crtpreset";
const char kFolderParam[] = "presetFolder";
const char kNameParam[] = "presetName";
const char kSaveButton[] = "savePreset";
const char kLoadButton[] = "loadPreset";

// `option` is the command-line option that the error message blames.
void requireParam(host::Instance& instance, const char* name, host::ParamKind kind, const char* option) {
  host::Param* p = instance.param(name);
  if (p == nullptr || p->kind() != kind)
    throw HostError(std::string("the effect has no '") + name + "' " +
                    (kind == host::ParamKind::PushButton ? "button" : "text") + ", so " + option +
                    " cannot be used");
}

// Sets the folder and the name the effect builds the file's path from, as
// user edits, and presses the button.
void press(host::Instance& instance, const char* button, const std::string& path, const char* option) {
  // All three parameters are checked before the first edit, so an effect lacking one is left
  // unchanged.
  requireParam(instance, kFolderParam, host::ParamKind::String, option);
  requireParam(instance, kNameParam, host::ParamKind::String, option);
  requireParam(instance, button, host::ParamKind::PushButton, option);
  const size_t slash = path.rfind('/');
  // "/a/b.crtpreset" gives folder "/a" and name "b"; "b.crtpreset" gives folder ".";
  // "/b.crtpreset" gives "/".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = path.substr(nameStart, path.size() - nameStart - (sizeof kExtension - 1));
  instance.userSetValue(kFolderParam, host::ParamValue{{}, folder});
  instance.userSetValue(kNameParam, host::ParamValue{{}, name});
  // The press comes last, since the effect builds the path from the two values set above.
  instance.userSetValue(button, host::ParamValue{});
}

// The effect reports nothing, so the command checks the file itself.
bool statFile(const std::string& path, struct stat* info) { return ::stat(path.c_str(), info) == 0; }

}  // namespace

bool isPresetFilePath(const std::string& path) {
  // sizeof counts the terminating null, so one is taken off.
  const size_t ext = sizeof kExtension - 1;
  if (path.size() <= ext || path.compare(path.size() - ext, ext, kExtension) != 0) return false;
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = path.substr(nameStart, path.size() - ext - nameStart);
  // An embedded null would cut the path short in the C calls that take c_str().
  return !name.empty() && name.find_first_of("\\:") == std::string::npos && path.find('\0') == std::string::npos;
}

void loadPresetFile(host::Instance& instance, const std::string& path) {
  struct stat info {};
  if (!statFile(path, &info)) throw HostError("cannot read preset file '" + path + "': no such file");
  if (!S_ISREG(info.st_mode)) throw HostError("cannot read preset file '" + path + "': not a regular file");
  // Opened only to prove the file is readable, then closed. O_NONBLOCK keeps the open from hanging
  // should a FIFO have taken the file's place since the stat.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw HostError("cannot read preset file '" + path + "': permission denied");
  ::close(fd);
  press(instance, kLoadButton, path, "--preset");
}

void savePresetFile(host::Instance& instance, const std::string& path) {
  // A save replaces the file by a new one, so a file that is still the one
  // from before was not written.
  struct stat before {};
  const bool existed = statFile(path, &before);
  press(instance, kSaveButton, path, "--save-preset");
  struct stat after {};
  // The same device and inode as before the press mean the old file is still in place, so the save
  // counts as failed.
  if (!statFile(path, &after) || !S_ISREG(after.st_mode) ||
      (existed && after.st_dev == before.st_dev && after.st_ino == before.st_ino))
    throw HostError("the effect could not write preset file '" + path + "'");
}

}  // namespace cli
}  // namespace ostrel
