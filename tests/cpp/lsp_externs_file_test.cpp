/*
 * Checks how the externs file beside a document is read when the file system misbehaves and when
 * it does not. A fixture gives each test an empty directory, where the test puts a FIFO, a link or
 * a plain file under the name the reader looks for. Two tests call the reader directly; the other
 * goes through ExternConfiguration with a document's URI.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "extern_configuration.hpp"
#include "externs_file.hpp"

namespace {

namespace fs = std::filesystem;

class LspExternsFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at once apart; remove_all clears what a killed
    // run may have left under a reused id.
    directory_ = fs::temp_directory_path() / ("qor-externs-" + std::to_string(::getpid()));
    fs::remove_all(directory_);
    fs::create_directory(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  fs::path file() const { return directory_ / qor_lsp::kExternsFileName; }
  std::string document_uri() const { return "file://" + (directory_ / "d.qor").string(); }

  fs::path directory_;
};

TEST_F(LspExternsFile, WhatIsNoLongerARegularFileIsNotWaitedFor) {
  // A FIFO put where a regular file was found: opening it must not wait for
  // a writer that never comes.
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  // A reader that waited for a writer would hang here instead of failing an expectation.
  const qor_lsp::ExternsFileEntries entries = qor_lsp::read_externs_file(file(), 10);
  EXPECT_EQ(entries.problem, "qor.externs.json: could not be read");
  EXPECT_TRUE(entries.texts.empty());
}

TEST_F(LspExternsFile, AFileThatFailsToReadIsReported) {
  // The kernel's memory file is a regular file whose reads fail.
  fs::create_symlink("/proc/self/mem", file());
  qor_lsp::ExternConfiguration externs;
  std::shared_ptr<const qor_lsp::DocumentExterns> found = externs.for_document(document_uri());
  // ASSERT, because the next line indexes the list.
  ASSERT_EQ(found->problems.size(), 1u);
  EXPECT_EQ(found->problems[0], "qor.externs.json: could not be read");
}

TEST_F(LspExternsFile, RegularFilesAreReadAlsoThroughALink) {
  const fs::path target = directory_ / "values.json";
  // The temporary stream closes at the end of this statement, so the size taken below is complete.
  std::ofstream(target) << R"({"$a": "1"})";
  for (bool linked : {false, true}) {
    // Copying or linking onto an existing name would throw in the second round.
    fs::remove(file());
    if (linked) {
      fs::create_symlink(target, file());
    } else {
      fs::copy_file(target, file());
    }
    const qor_lsp::ExternsFileEntries entries =
        qor_lsp::read_externs_file(file(), fs::file_size(target));
    EXPECT_EQ(entries.problem, std::nullopt);
    EXPECT_EQ(entries.texts.size(), 1u);
  }
}

}  // namespace
