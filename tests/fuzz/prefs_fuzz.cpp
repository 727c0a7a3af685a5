// The preference store reads any file: a damaged one is set aside and the store starts empty,
// and whatever it holds after reading is saved so that it reads back as the same kinds and
// values, and saving that again gives the same bytes.

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/log.h"
#include "platform/core/preference_store.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path f =
            fs::temp_directory_path() / ("em-fuzz-prefs-" + std::to_string(::getpid()));
        fs::create_directories(f);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(
                fs::temp_directory_path() / ("em-fuzz-prefs-" + std::to_string(::getpid())), ec);
        });
        return f;
    }();
    return folder;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// Same keys, kinds and values (floats bit for bit).
void CheckSame(const em::PreferenceStore& a, const em::PreferenceStore& b) {
    Check(a.Keys() == b.Keys());
    for (const std::string& key : a.Keys()) {
        Check(a.KindOf(key) == b.KindOf(key));
        Check(a.TryGetInt(key) == b.TryGetInt(key));
        Check(a.TryGetString(key) == b.TryGetString(key));
        const auto fa = a.TryGetFloat(key), fb = b.TryGetFloat(key);
        Check(fa.has_value() == fb.has_value());
        if (fa) Check(std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(*fb));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    em::LogCapture quiet;  // damaged files are the common case here: keep the output readable
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    const fs::path file = Folder() / "preferences.json";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    em::PreferenceStore first(file);
    // Make it save whatever it read, untouched but for one key of its own.
    first.SetInt("fuzz.marker", 1);
    Check(first.Flush());
    const std::string saved = Read(file);

    em::PreferenceStore second(file);
    CheckSame(first, second);
    second.DeleteKey("fuzz.marker");
    second.SetInt("fuzz.marker", 1);
    Check(second.Flush());
    Check(Read(file) == saved);
    return 0;
}
