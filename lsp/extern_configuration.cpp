#include "extern_configuration.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diagnostic_message.hpp"
#include "file_uri.hpp"
#include "parser/extern_file.hpp"

namespace qor_lsp {
namespace {

constexpr std::uintmax_t kLargestExternsFile = 64 * 1024 * 1024;

struct FileEntries {
  zavuro::ExternTexts texts;
  std::optional<std::string> problem;
};

// Closes a descriptor when it goes.
class OpenFile {
 public:
  explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
  }
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

enum class FileRead { Read, Unreadable, TooLarge };

// The file's bytes, up to the largest accepted. It is opened as it was found
// (links followed then, none now), without waiting (a FIFO swapped in since
// is refused, not waited for), and must be a regular file once open.
FileRead read_file(const std::filesystem::path& file, std::string& content) {
  std::error_code failure;
  const std::filesystem::path resolved = std::filesystem::canonical(file, failure);
  if (failure) {
    return FileRead::Unreadable;
  }
  OpenFile opened(::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (opened.get() < 0 || ::fstat(opened.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return FileRead::Unreadable;
  }
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(opened.get(), chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return FileRead::Unreadable;
    }
    if (count == 0) {
      return FileRead::Read;
    }
    if (content.size() + static_cast<std::size_t>(count) > kLargestExternsFile) {
      return FileRead::TooLarge;
    }
    content.append(chunk, static_cast<std::size_t>(count));
  }
}

FileEntries read_entries(const std::filesystem::path& file, std::uintmax_t size) {
  const std::string shown(kExternsFileName);
  const std::string too_large =
      shown + ": larger than " + std::to_string(kLargestExternsFile) + " bytes";
  if (size > kLargestExternsFile) {
    return {{}, too_large};
  }
  std::string content;
  switch (read_file(file, content)) {
    case FileRead::Read:
      break;
    case FileRead::Unreadable:
      return {{}, shown + ": could not be read"};
    case FileRead::TooLarge:
      return {{}, too_large};
  }
  auto entries = zavuro::read_extern_file(content);
  if (!entries) {
    return {{}, shown + entries.error().place + ": " + entries.error().message};
  }
  return {std::move(*entries), std::nullopt};
}

}  // namespace

void ExternConfiguration::set_settings(const nlohmann::json& externs) {
  settings_.clear();
  settings_problems_.clear();
  ++settings_generation_;
  if (externs.is_null()) {
    return;
  }
  if (!externs.is_object()) {
    settings_problems_.push_back(
        "the externs setting is not a JSON object of variable names to QOR texts");
    return;
  }
  zavuro::ExternTextsBuilder texts;
  for (const auto& [name, text] : externs.items()) {
    if (!text.is_string()) {
      settings_problems_.push_back("the externs setting's value of \"" + name +
                                   "\" is not a string");
      continue;
    }
    texts.assign(name, text.get<std::string>());
  }
  settings_ = std::move(texts).finish();
}

void ExternConfiguration::forget_files() {
  by_directory_.clear();
}

std::shared_ptr<const DocumentExterns> ExternConfiguration::for_document(std::string_view uri) {
  std::optional<std::string> path = file_uri_path(uri);
  std::string directory = path ? parent_directory(*path) : std::string();
  std::optional<std::filesystem::path> file;
  FileStamp stamp;
  if (path) {
    file = std::filesystem::path(directory) / kExternsFileName;
    std::error_code failure;
    if (std::filesystem::is_regular_file(*file, failure)) {
      stamp.exists = true;
      stamp.modified = std::filesystem::last_write_time(*file, failure);
      stamp.size = std::filesystem::file_size(*file, failure);
    }
  }
  Resolved& cached = by_directory_[directory];
  if (!cached.externs || cached.stamp != stamp ||
      cached.settings_generation != settings_generation_) {
    cached = Resolved{stamp, settings_generation_, resolve(file, stamp)};
  }
  return cached.externs;
}

std::shared_ptr<const DocumentExterns> ExternConfiguration::resolve(
    const std::optional<std::filesystem::path>& file, const FileStamp& stamp) const {
  auto externs = std::make_shared<DocumentExterns>();
  zavuro::ExternTextsBuilder builder;
  if (file && stamp.exists) {
    FileEntries entries = read_entries(*file, stamp.size);
    if (entries.problem) {
      externs->problems.push_back(std::move(*entries.problem));
    }
    for (auto& [name, text] : entries.texts) {
      builder.assign(std::move(name), std::move(text));
    }
  }
  for (const auto& [name, text] : settings_) {
    builder.assign(name, text);
  }
  externs->problems.insert(externs->problems.end(), settings_problems_.begin(),
                           settings_problems_.end());
  zavuro::ExternTexts texts = std::move(builder).finish();
  // A value that does not parse is reported and left out, and the others are
  // parsed again without it.
  for (;;) {
    auto values = zavuro::parse_extern_texts(texts);
    if (values) {
      externs->values = std::move(*values);
      externs->text_bytes = zavuro::extern_text_bytes(texts);
      break;
    }
    externs->problems.push_back(
        diagnostic_message(values.error().error, zavuro::extern_failure_lead(values.error().name)));
    const std::string bad = values.error().name;
    if (std::erase_if(texts, [&](const auto& entry) { return entry.first == bad; }) == 0) {
      break;
    }
  }
  return externs;
}

}  // namespace qor_lsp
