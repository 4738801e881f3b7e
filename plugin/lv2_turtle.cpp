// Completes the Turtle that the framework's helper writes into the bundle, run after it
// by the build: the audio ports named for their roles, no empty author e-mail, one input
// control port per host parameter, and the factory presets with their port values and a
// comment (which hosts take as the mark of a factory preset).
// Usage: zarn_lv2_turtle <bundle directory>
#include "patch/preset.h"
#include "plugin/control_ports.h"
#include "plugin/processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using zarn::ZarnVocoderProcessor;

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

std::string number(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s.precision(9);
    s << v;
    if (s.str().find_first_of(".e") == std::string::npos) s << ".0";
    return s.str();
}

std::string quoted(const juce::String& text) {
    std::string out = "\"";
    for (const char c : text.toStdString()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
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

std::string controlPort(int index, juce::RangedAudioParameter& param) {
    const auto& range = param.getNormalisableRange();
    std::ostringstream t;
    t << "\t] , [\n"
      << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
      << "\t\tlv2:index " << zarn::lv2ports::portOfParameter(index) << " ;\n"
      << "\t\tlv2:symbol " << quoted(param.getParameterID()) << " ;\n"
      << "\t\tlv2:name " << quoted(param.getName(1024))
      << " ;\n"
      // The value the plug-in holds once loaded: for the knobs, the first preset's.
      << "\t\tlv2:default " << number(param.convertFrom0to1(param.getValue())) << " ;\n"
      << "\t\tlv2:minimum " << number(range.start) << " ;\n"
      << "\t\tlv2:maximum " << number(range.end) << " ;\n";
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(&param)) {
        t << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n\t\tlv2:scalePoint ";
        for (int i = 0; i < choice->choices.size(); ++i)
            t << (i > 0 ? " , " : "") << "[ rdfs:label " << quoted(choice->choices[i])
              << " ; rdf:value " << number(i) << " ]";
        t << " ;\n";
    } else if (dynamic_cast<juce::AudioParameterBool*>(&param) != nullptr) {
        t << "\t\tlv2:portProperty lv2:toggled ;\n";
    } else if (dynamic_cast<juce::AudioParameterInt*>(&param) != nullptr) {
        t << "\t\tlv2:portProperty lv2:integer ;\n";
    } else if (param.getLabel() == "dB") {
        t << "\t\tunits:unit units:db ;\n";
    }
    return t.str();
}

void completeDsp(const std::string& path, ZarnVocoderProcessor& processor) {
    std::string ttl = readText(path);
    for (const auto& p : kAudioPortNames)
        replaceOnce(ttl, std::string("lv2:name \"") + p.framework + "\" ;",
                    std::string("lv2:name \"") + p.role + "\" ;");
    // The maker publishes no e-mail address; an empty IRI reads as the file's own path.
    replaceOnce(ttl, "\t\tfoaf:mbox <> ;\n", "");
    // The framework's last port is "enabled"; the control ports follow it.
    const std::string lastPort =
        "lv2:index " + std::to_string(zarn::lv2ports::kFirstControlPort - 1) + " ;\n";
    if (ttl.find(lastPort) == std::string::npos ||
        ttl.find("lv2:index " + std::to_string(zarn::lv2ports::kFirstControlPort) + " ;") !=
            std::string::npos)
        throw std::runtime_error("the framework's ports are not the ones expected");
    std::string ports;
    const auto& params = processor.getParameters();
    for (int i = 0; i < params.size(); ++i)
        ports += controlPort(i, *dynamic_cast<juce::RangedAudioParameter*>(params[i]));
    const std::string end = "\t] ;\n\topts:supportedOption";
    replaceOnce(ttl, end, ports + end);
    writeText(path, ttl);
}

void completeManifest(const std::string& path, ZarnVocoderProcessor& processor) {
    std::string ttl = readText(path);
    const std::string program = std::string("<") + JucePlugin_LV2URI + ":Program> \"";
    for (std::size_t i = 0; i < processor.presets.size(); ++i) {
        const auto& preset = *processor.presets[i];
        const zarn::Controls c = zarn::presetControls(preset);
        std::ostringstream ports;
        const auto port = [&](int parameter, int value) {
            ports << (parameter > 0 ? " , " : "") << "[ lv2:symbol "
                  << quoted(ZarnVocoderProcessor::parameterId(parameter)) << " ; pset:value "
                  << number(value) << " ]";
        };
        for (int k = 0; k < int(c.knobs.size()); ++k)
            port(ZarnVocoderProcessor::pKnob1 + k, c.knobs[std::size_t(k)]);
        port(ZarnVocoderProcessor::pMorph, c.morph);
        const std::string state =
            "\tstate:state [ " + program + std::to_string(i) + "\"^^xsd:int ; ]";
        const juce::String comment =
            "Factory preset " + juce::String(int(i) + 1) + " of Zarn Vocoder";
        replaceOnce(ttl, state + " .\n",
                    state + " ;\n\trdfs:comment " + quoted(comment) + " ;\n\tlv2:port " +
                        ports.str() + " .\n");
    }
    writeText(path, ttl);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <bundle directory>\n", argv[0]);
        return 2;
    }
    try {
        const juce::ScopedJuceInitialiser_GUI juce;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType =
            juce::AudioProcessor::wrapperType_LV2;
        ZarnVocoderProcessor processor;
        const std::string bundle = argv[1];
        completeDsp(bundle + "/dsp.ttl", processor);
        completeManifest(bundle + "/manifest.ttl", processor);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarn_lv2_turtle: %s\n", e.what());
        return 1;
    }
    return 0;
}
