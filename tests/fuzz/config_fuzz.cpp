// Fuzz target: random bytes as the configuration file. The reader may refuse the file (it
// ends the program with exit code 1), but it must never crash, read outside its text, or
// leave a value longer than its field.
#include "support/config_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vk::pc::Pc* machine = new vk::pc::Pc();  // lives for the whole fuzzing run
    static const std::string path = [] {
        char folder[] = "/tmp/vkedit-fuzz-XXXXXX";
        if (!::mkdtemp(folder)) std::abort();
        return std::string(folder) + "/vkedit.VK";
    }();
    (void)machine;
    vk::fuzz::read_config_bytes(path, data, size);
    return 0;
}
