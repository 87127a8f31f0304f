#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "parser/extern_texts.hpp"
#include "parser/pipeline.hpp"

namespace qor_lsp {

// The name of the file of extern values read from a document's directory.
inline constexpr std::string_view kExternsFileName = "qor.externs.json";

// The extern values a document is checked with, and what could not be used:
// each problem is one message for the user (a bad value, a file that is not
// valid JSON).
struct DocumentExterns {
  zavuro::ExternalValues values;
  std::size_t text_bytes = 0;
  std::vector<std::string> problems;
};

// Where extern values come from: qor.externs.json in the document's directory
// (re-read when its modification time or size changes) and the client's
// settings, which win for a name given in both. A value that does not parse
// is left out and reported; the others are used.
class ExternConfiguration {
 public:
  // `externs` is the settings' object from "$name" to QOR text (null: none).
  void set_settings(const nlohmann::json& externs);
  // Makes the next look-up read every file again.
  void forget_files();

  std::shared_ptr<const DocumentExterns> for_document(std::string_view uri);

 private:
  struct FileStamp {
    bool exists = false;
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct Resolved {
    FileStamp stamp;
    std::uint64_t settings_generation = 0;
    std::shared_ptr<const DocumentExterns> externs;
  };

  std::shared_ptr<const DocumentExterns> resolve(const std::optional<std::filesystem::path>& file,
                                                 const FileStamp& stamp) const;

  zavuro::ExternTexts settings_;
  std::vector<std::string> settings_problems_;
  std::uint64_t settings_generation_ = 0;
  std::unordered_map<std::string, Resolved> by_directory_;
};

}  // namespace qor_lsp
