/*
 * Maps an output file name to a container and a sample type, checks a requested --bits and sample
 * rate against that container, and turns the result into a libsndfile format code. outputFormatFor
 * looks the lowercased extension up in kExtensions and asks libsndfile whether it can write a
 * compressed container. It then picks the sample type, and sndfileFormat and checkRateFits take
 * the OutputFormat it returns.
 */
#include "host/audio/output_format.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "host/common/host_error.h"

namespace kestrune {

namespace {

struct Extension {
    const char* text;
    Container container;
};

// The entry with empty text is the one that `-` and a name without an extension match, giving WAV;
// knownExtensions leaves it out of the list it shows.
constexpr Extension kExtensions[] = {
    {".wav", Container::wav},   {"", Container::wav},       {".aif", Container::aiff},
    {".aiff", Container::aiff}, {".flac", Container::flac}, {".ogg", Container::oggVorbis},
    {".opus", Container::opus},
};

// Lowercased so that OUT.WAV or x.Flac match the table.
std::string lowerCaseExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool isCompressed(Container container) {
    return container == Container::oggVorbis || container == Container::opus;
}

// Whether this libsndfile can write the container at all (Vorbis and Opus are optional in it).
bool libraryOffers(Container container) {
    if (!isCompressed(container)) {
        return true;
    }
    // A probe: a mono 48 kHz file of the container is enough for sf_format_check to tell whether
    // the library can write that codec.
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = sndfileFormat({container, SampleType::compressed});
    return sf_format_check(&info) != 0;
}

std::string knownExtensions() {
    std::string list;
    std::vector<std::string> names;
    for (const Extension& extension : kExtensions) {
        if (*extension.text != '\0' && libraryOffers(extension.container)) {
            names.emplace_back(extension.text);
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // Joins with commas and " or " before the last: four names give ".wav, .aif, .aiff or
        // .flac".
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return list;
}

SampleType samplesFor(const std::filesystem::path& path, Container container,
                      std::optional<int> bits) {
    if (isCompressed(container)) {
        if (bits) {
            throw HostError(path, "--bits does not apply to a compressed format");
        }
        return SampleType::compressed;
    }
    // Without --bits, FLAC gets 24 bits and WAV or AIFF 32-bit float. A width of 32 for FLAC, or
    // any width but 16, 24 and 32, falls through to the throw: --bits 8 for WAV gives "--bits is
    // 16, 24 or 32 (float), not 8".
    const int wanted = bits.value_or(container == Container::flac ? 24 : 32);
    if (wanted == 16 || wanted == 24) {
        return wanted == 16 ? SampleType::pcm16 : SampleType::pcm24;
    }
    if (wanted == 32 && container != Container::flac) {
        return SampleType::float32;
    }
    throw HostError(path, container == Container::flac
                              ? "FLAC holds 16 or 24 bits, not " + std::to_string(wanted)
                              : "--bits is 16, 24 or 32 (float), not " + std::to_string(wanted));
}

}  // namespace

OutputFormat outputFormatFor(const std::filesystem::path& path, std::optional<int> bits) {
    // `-` is tested before any extension is taken, so it always matches the entry with empty text.
    const std::string extension = path == "-" ? std::string{} : lowerCaseExtension(path);
    const auto* found =
        std::find_if(std::begin(kExtensions), std::end(kExtensions),
                     [&](const Extension& known) { return extension == known.text; });
    if (found == std::end(kExtensions) || !libraryOffers(found->container)) {
        throw HostError(path, "unknown output format '" + extension + "' (use " +
                                  knownExtensions() + ")");
    }
    return {found->container, samplesFor(path, found->container, bits)};
}

int sndfileFormat(const OutputFormat& format) {
    // Float and compressed both map to SF_FORMAT_FLOAT here; the compressed branches below do not
    // use the value.
    const int samples = format.samples == SampleType::pcm16   ? SF_FORMAT_PCM_16
                        : format.samples == SampleType::pcm24 ? SF_FORMAT_PCM_24
                                                              : SF_FORMAT_FLOAT;
    switch (format.container) {
    case Container::wav: return SF_FORMAT_WAV | samples;
    case Container::aiff: return SF_FORMAT_AIFF | samples;
    case Container::flac: return SF_FORMAT_FLAC | samples;
    case Container::oggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case Container::opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

void checkRateFits(const std::filesystem::path& path, const OutputFormat& format, int32_t rate) {
    if (format.container != Container::opus) {
        return;
    }
    for (const int32_t opusRate : {8000, 12000, 16000, 24000, 48000}) {
        if (rate == opusRate) {
            return;
        }
    }
    throw HostError(path, "Opus holds 8, 12, 16, 24 or 48 kHz, not " + std::to_string(rate) +
                              " Hz: resample the input first (sox in.wav -r 48000 in48k.wav)");
}

}  // namespace kestrune
