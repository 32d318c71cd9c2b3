/*
 * Opens one JACK client under exactly the requested name without starting a server, after
 * checkClientName has rejected names the server could not take. While the client opens, QuietJack
 * silences libjack's messages. openFailure turns a failure into one HostError, probing with a
 * second client whether the name is taken. The destructor deactivates only if activate succeeded,
 * then closes the client.
 */
#include "host/live/jack_connection.h"

#include <cerrno>
#include <cstdio>

#include "host/common/host_error.h"

namespace kestrune {

namespace {

void ignoreMessage(const char*) {}

void printMessage(const char* message) { std::fprintf(stderr, "kestrune: JACK: %s\n", message); }

// libjack prints several lines of its own when a client cannot be opened; the host says it once.
class QuietJack {
public:
    QuietJack() {
        jack_set_error_function(ignoreMessage);
        jack_set_info_function(ignoreMessage);
    }
    // Restores only the error function, to one that prefixes messages; info messages stay ignored
    // afterwards.
    ~QuietJack() { jack_set_error_function(printMessage); }
    QuietJack(const QuietJack&) = delete;
    QuietJack& operator=(const QuietJack&) = delete;
};

constexpr auto kOpenOptions = static_cast<jack_options_t>(JackNoStartServer | JackUseExactName);

// The server answers a taken name with a plain failure: ask it whether the name is in use.
bool clientExists(const std::string& name) {
    jack_status_t status{};
    // Without JackUseExactName the server may give the probe another name if this one is taken.
    jack_client_t* probe = jack_client_open("kestrune-name-check", JackNoStartServer, &status);
    if (probe == nullptr) {
        return false;
    }
    // A UUID is returned only when a client of that name exists.
    char* uuid = jack_get_uuid_for_client_name(probe, name.c_str());
    const bool exists = uuid != nullptr;
    jack_free(uuid);
    jack_client_close(probe);
    return exists;
}

std::string openFailure(const std::string& name, jack_status_t status) {
    if ((status & JackServerFailed) != 0) {
        return "no JACK server running (start one, e.g. with jackd or qjackctl; "
               "JACK_DEFAULT_SERVER names a server other than the default)";
    }
    // The probe runs only when the status does not already say the name is taken.
    if ((status & JackNameNotUnique) != 0 || clientExists(name)) {
        return "a JACK client named '" + name +
               "' is already running; give this one another name with --name";
    }
    // Room for "0x", eight hex digits and the terminator.
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(status));
    return "the JACK server refused a client named '" + name + "' (status " + code + ")";
}

}  // namespace

void checkClientName(const std::string& name) {
    // The size counts the terminating NUL, hence the -1.
    const auto longest = static_cast<size_t>(jack_client_name_size() - 1);
    if (name.empty()) {
        throw HostError("--name", "the JACK client name is empty");
    }
    // ':' separates client and port in a full port name such as client:out_1.
    if (name.find(':') != std::string::npos) {
        throw HostError("--name", "a JACK client name cannot contain ':' ('" + name + "')");
    }
    if (name.size() > longest) {
        throw HostError("--name", "the JACK client name '" + name + "' is longer than " +
                                      std::to_string(longest) + " characters");
    }
}

JackConnection::JackConnection(const std::string& name) {
    checkClientName(name);
    // Covers both the open and the probe in openFailure.
    const QuietJack quiet;
    jack_status_t status{};
    client = jack_client_open(name.c_str(), kOpenOptions, &status);
    if (client == nullptr) {
        throw HostError(openFailure(name, status));
    }
}

JackConnection::~JackConnection() {
    deactivate();
    jack_client_close(client);
}

std::string JackConnection::name() const { return jack_get_client_name(client); }

uint32_t JackConnection::sampleRate() const { return jack_get_sample_rate(client); }

uint32_t JackConnection::bufferSize() const { return jack_get_buffer_size(client); }

jack_port_t* JackConnection::registerPort(const std::string& shortName, const char* type,
                                          unsigned long flags) {
    jack_port_t* port = jack_port_register(client, shortName.c_str(), type, flags, 0);
    if (port == nullptr) {
        throw HostError("the JACK server refused to register the port " + name() + ":" + shortName);
    }
    return port;
}

void JackConnection::activate() {
    if (jack_activate(client) != 0) {
        throw HostError("the JACK server refused to activate the client " + name());
    }
    // Lets deactivate, and so the destructor, call jack_deactivate only once and only after a
    // successful activate.
    active = true;
}

void JackConnection::deactivate() {
    if (active) {
        jack_deactivate(client);
        active = false;
    }
}

std::vector<std::string> JackConnection::physicalPorts(const char* type,
                                                       unsigned long direction) const {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(client, nullptr, type, JackPortIsPhysical | direction);
    // jack_get_ports returns null when no port matches; the list ends with a null entry.
    for (const char** port = ports; port != nullptr && *port != nullptr; ++port) {
        names.emplace_back(*port);
    }
    jack_free(static_cast<void*>(ports));
    return names;
}

bool JackConnection::connect(const std::string& source, const std::string& destination) {
    const int result = jack_connect(client, source.c_str(), destination.c_str());
    // A connection that already exists counts as made.
    return result == 0 || result == EEXIST;
}

}  // namespace kestrune
