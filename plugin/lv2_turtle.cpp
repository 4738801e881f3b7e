// Completes the Turtle that the framework's helper writes into the bundle, run after it
// by the build: the audio ports named for their roles and no empty author e-mail.
// Usage: zarn_lv2_turtle <bundle directory>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Replaces the one occurrence of `from`; the framework writing anything else is an error
// of the build, not something to paper over.
void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos)
        throw std::runtime_error("expected exactly one \"" + from + "\" in the Turtle");
    text.replace(at, from.size(), to);
}

struct PortName {
    const char* framework;
    const char* role;
};

// The left input is the voice; the right one a second input that some presets mix in.
constexpr PortName kAudioPortNames[] = {
    {"Audio In 1", "Voice"},
    {"Audio In 2", "Second input"},
    {"Audio Out 1", "Output left"},
    {"Audio Out 2", "Output right"},
};

void completeDsp(const std::string& path) {
    std::string ttl = readText(path);
    for (const auto& p : kAudioPortNames)
        replaceOnce(ttl, std::string("lv2:name \"") + p.framework + "\" ;",
                    std::string("lv2:name \"") + p.role + "\" ;");
    // The maker publishes no e-mail address; an empty IRI reads as the file's own path.
    replaceOnce(ttl, "\t\tfoaf:mbox <> ;\n", "");
    writeText(path, ttl);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <bundle directory>\n", argv[0]);
        return 2;
    }
    try {
        completeDsp(std::string(argv[1]) + "/dsp.ttl");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarn_lv2_turtle: %s\n", e.what());
        return 1;
    }
    return 0;
}
