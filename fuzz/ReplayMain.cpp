// Runs a fuzz target over saved inputs without libFuzzer, so the seeds and every input that once found a fault
// stay regression tests of the ordinary build (and of the sanitizer build). Arguments: files or folders; without
// any, the target's committed seeds and regressions.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size);

namespace {

int replayFile(const std::filesystem::path &path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        std::fprintf(stderr, "cannot read %s\n", path.u8string().c_str());
        return 1;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", path.u8string().c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
#if defined(HELPVIEWER_FUZZ_CORPUS_DIR) && defined(HELPVIEWER_FUZZ_REGRESSIONS_DIR)
    if (arguments.empty())
        arguments = {HELPVIEWER_FUZZ_CORPUS_DIR, HELPVIEWER_FUZZ_REGRESSIONS_DIR};
#endif
    int failures = 0;
    int replayed = 0;
    for (const std::filesystem::path &argument : arguments) {
        if (!std::filesystem::exists(argument))
            continue;
        if (std::filesystem::is_directory(argument)) {
            std::vector<std::filesystem::path> files;
            for (const auto &entry : std::filesystem::directory_iterator(argument)) {
                if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                    files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const auto &file : files) {
                failures += replayFile(file);
                ++replayed;
            }
        } else {
            failures += replayFile(argument);
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return failures == 0 ? 0 : 1;
}
