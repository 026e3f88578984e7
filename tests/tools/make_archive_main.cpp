// Writes the archives the archive tests read, with libarchive, so the tests need no archiver
// commands: make_archive FORMAT OUT [--passphrase WORD] NAME=SOURCE...
// FORMAT is zip, 7z, tar, tar.gz or gz (one file, gzip-compressed); SOURCE is a file, or
// zeros:N for N zero bytes. NAME is stored as given, "../x.nes" and "/x.nes" included.
#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Carries one libarchive writer through a fixed order: format, optional encryption, output file,
// entries, close. The format and passphrase must be set before the file is opened. In main, ok
// gates each of these steps but the close, so after a failure no further entry is added. Each
// entry is held whole in memory before it is written.
bool SetFormat(archive* writer, const std::string& format) {
  if (format == "zip") return archive_write_set_format_zip(writer) == ARCHIVE_OK;
  if (format == "7z") return archive_write_set_format_7zip(writer) == ARCHIVE_OK;
  if (format == "tar") return archive_write_set_format_pax_restricted(writer) == ARCHIVE_OK;
  if (format == "tar.gz") {
    return archive_write_set_format_pax_restricted(writer) == ARCHIVE_OK &&
           archive_write_add_filter_gzip(writer) == ARCHIVE_OK;
  }
  // Raw adds no container around the data, so the gzip stream is the whole file; libarchive
  // refuses a second entry here.
  if (format == "gz") {
    return archive_write_set_format_raw(writer) == ARCHIVE_OK &&
           archive_write_add_filter_gzip(writer) == ARCHIVE_OK;
  }
  return false;
}

bool AddEntry(archive* writer, const std::string& name, const std::string& source) {
  std::vector<char> data;
  // rfind from position 0 is a prefix test: "zeros:16" gives 16 zero bytes and opens no file.
  if (source.rfind("zeros:", 0) == 0) {
    data.assign(std::stoull(source.substr(6)), 0);
  } else {
    std::ifstream file(source, std::ios::binary);
    if (!file) return false;
    data.assign(std::istreambuf_iterator<char>(file), {});
  }
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, name.c_str());
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  // The size goes out with the header, ahead of the data, so it must be set first.
  archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
  bool ok =
      archive_write_header(writer, entry) == ARCHIVE_OK &&
      archive_write_data(writer, data.data(), data.size()) == static_cast<la_ssize_t>(data.size());
  archive_entry_free(entry);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FORMAT OUT [--passphrase WORD] NAME=SOURCE...\n", argv[0]);
    return 2;
  }
  archive* writer = archive_write_new();
  bool ok = SetFormat(writer, argv[1]);
  int first = 3;
  // More than five arguments means at least one NAME=SOURCE follows the word.
  if (ok && argc > 5 && std::strcmp(argv[3], "--passphrase") == 0) {
    // The option is addressed to the zip writer, so with another format it fails and ok turns
    // false.
    ok = archive_write_set_options(writer, "zip:encryption=zipcrypt") == ARCHIVE_OK &&
         archive_write_set_passphrase(writer, argv[4]) == ARCHIVE_OK;
    first = 5;
  }
  ok = ok && archive_write_open_filename(writer, argv[2]) == ARCHIVE_OK;
  for (int i = first; ok && i < argc; ++i) {
    std::string argument = argv[i];
    // Splits at the first equals sign: "a=b=c" stores b=c under the name a.
    std::size_t equals = argument.find('=');
    ok = equals != std::string::npos &&
         AddEntry(writer, argument.substr(0, equals), argument.substr(equals + 1));
  }
  if (!ok) std::fprintf(stderr, "make_archive: %s\n", archive_error_string(writer));
  // Close stands left of && so that it runs even after a failure; it writes the archive's ending,
  // so its own failure counts too.
  ok = archive_write_close(writer) == ARCHIVE_OK && ok;
  archive_write_free(writer);
  return ok ? 0 : 1;
}
