/*
 * Works out the extern values for a document from its directory's file and the client's settings,
 * and caches the result by directory. Each look-up checks the file's state again and resolves anew
 * when that state or the settings generation differs from the cached one. Results are shared and
 * constant, so a holder keeps its values after the cache moves on.
 */
#include "extern_configuration.hpp"

#include <algorithm>
#include <system_error>

#include "diagnostic_message.hpp"
#include "externs_file.hpp"
#include "file_uri.hpp"

namespace qor_lsp {

void ExternConfiguration::set_settings(const nlohmann::json& externs) {
  settings_.clear();
  settings_problems_.clear();
  // Raised even for null or malformed settings, since results cached under the old settings are
  // outdated either way.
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
  // A URI without a file path gets the empty key; such documents share one entry, built from the
  // settings alone.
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
  // A directory seen for the first time gets an entry with null externs, which forces the resolve
  // below.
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
    ExternsFileEntries entries = read_externs_file(*file, stamp.size);
    if (entries.problem) {
      externs->problems.push_back(std::move(*entries.problem));
    }
    for (auto& [name, text] : entries.texts) {
      builder.assign(std::move(name), std::move(text));
    }
  }
  // Assigned after the file's entries, so that a setting wins over the file.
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
    // Each round removes the name that failed, so the loop ends. If nothing was removed, the same
    // failure would come back forever, so it stops with no values.
    if (std::erase_if(texts, [&](const auto& entry) { return entry.first == bad; }) == 0) {
      break;
    }
  }
  return externs;
}

}  // namespace qor_lsp
