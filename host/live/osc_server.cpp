#include "host/live/osc_server.h"

#include <lo/lo.h>
#include <poll.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "host/common/host_error.h"
#include "host/live/thread_name.h"
#include "loop/command_table.h"

namespace kestrune {

namespace {

constexpr std::string_view kPrefix = "/kestrune/";

// liblo tells of packets that are no OSC message, and of a port it cannot open, through a handler
// without a pointer of ours: it counts them here (one server at a time: the host runs one).
std::atomic<uint64_t> malformedPackets{0};
std::mutex openingError;
std::string lastError;

void noteError(int, const char* message, const char*) {
    malformedPackets.fetch_add(1);
    const std::lock_guard<std::mutex> guard(openingError);
    lastError = message != nullptr ? message : "";
}

// An argument's bytes as a T. liblo's argument pointers are only 4-byte aligned, not as its
// union lo_arg asks: reading through the union would be undefined, so the bytes are copied.
template <typename T>
T argumentAs(const lo_arg* argument) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(argument), sizeof value);
    return value;
}

// A number argument as a double: OSC's int32, int64, float, double, true and false.
std::optional<double> numberArgument(char type, const lo_arg* argument) {
    switch (type) {
    case LO_INT32: return argumentAs<int32_t>(argument);
    case LO_INT64: return static_cast<double>(argumentAs<int64_t>(argument));
    case LO_FLOAT: return argumentAs<float>(argument);
    case LO_DOUBLE: return argumentAs<double>(argument);
    case LO_TRUE: return 1.0;
    case LO_FALSE: return 0.0;
    default: return std::nullopt;
    }
}

// The message's only argument as a finite number; nothing when there is none or it is not one.
std::optional<double> onlyNumber(const char* types, lo_arg** argv, int argc) {
    if (argc != 1) {
        return std::nullopt;
    }
    const auto value = numberArgument(types[0], argv[0]);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

}  // namespace

struct OscServer::Server {
    lo_server handle = nullptr;
    CommandQueue& queue;
    const StatusReader& status;
    std::atomic<uint64_t> handled{0};
    std::atomic<uint64_t> ignored{0};
    uint64_t malformedAtStart = 0;

    Server(CommandQueue& commands, const StatusReader& reader) : queue(commands), status(reader) {}

    static int dispatchEntry(const char* path, const char* types, lo_arg** argv, int argc,
                             lo_message message, void* self) {
        auto& server = *static_cast<Server*>(self);
        const auto replyPort = statusQuery(path, types, argv, argc);
        if (replyPort) {
            server.handled.fetch_add(1);  // before the answer, which tells the count
            server.answerStatus(message, *replyPort);
        } else {
            (server.dispatch(path, types, argv, argc) ? server.handled : server.ignored)
                .fetch_add(1);
        }
        return 0;  // handled here: liblo looks no further
    }

    bool dispatch(const char* address, const char* types, lo_arg** argv, int argc) {
        const std::string_view path = address != nullptr ? address : "";
        if (path.substr(0, kPrefix.size()) != kPrefix || types == nullptr) {
            return false;
        }
        const std::string_view name = path.substr(kPrefix.size());
        if (const auto command = loopCommandNamed(name)) {
            return runCommand(*command, types, argv, argc);
        }
        if (name == "sustain" || name == "loop-length") {
            return runController(name, types, argv, argc);
        }
        if (name == "set") {
            return setParameter(types, argv, argc);
        }
        return false;
    }

    bool runCommand(const LoopCommand& command, const char* types, lo_arg** argv, int argc) {
        if (argc == 0) {
            return send({LiveCommand::Kind::note, command.note, 0, 0.0f});
        }
        const auto value = onlyNumber(types, argv, argc);
        if (!value) {
            return false;
        }
        return *value == 0.0 || send({LiveCommand::Kind::note, command.note, 0, 0.0f});
    }

    bool runController(std::string_view name, const char* types, lo_arg** argv, int argc) {
        const auto value = onlyNumber(types, argv, argc);
        if (!value || *value < 0.0) {
            return false;
        }
        if (name == "sustain") {
            return send({LiveCommand::Kind::controller, looper_midi::kSustainController,
                         *value > 0.0 ? 127 : 0, 0.0f});
        }
        const double seconds = std::round(*value);
        if (seconds > 127.0) {
            return false;
        }
        return send({LiveCommand::Kind::controller, looper_midi::kLoopLengthController,
                     static_cast<int32_t>(seconds), 0.0f});
    }

    bool setParameter(const char* types, lo_arg** argv, int argc) {
        if (argc != 2 || types[0] != LO_STRING) {
            return false;
        }
        const auto value = numberArgument(types[1], argv[1]);
        if (!value || !(*value >= 0.0 && *value <= 1.0)) {
            return false;
        }
        const std::string_view wanted = reinterpret_cast<const char*>(argv[0]);
        const auto& names = status.parameterNames();
        for (size_t i = 0; i < names.size(); ++i) {
            if (parameterKey(names[i]) == wanted) {
                return send({LiveCommand::Kind::parameterSet, 0, static_cast<int32_t>(i),
                             static_cast<float>(*value)});
            }
        }
        return false;
    }

    // The answer to /kestrune/status: seconds played, input and output peak (dBFS), xruns,
    // recording (0 or 1), the last command and when, each parameter's name and value, messages
    // handled and ignored. A status query: the port to answer on (0: the one it came from), or
    // nothing for a message that is no status query.
    static std::optional<int> statusQuery(const char* path, const char* types, lo_arg** argv,
                                          int argc) {
        if (path == nullptr || std::string_view(path) != "/kestrune/status") {
            return std::nullopt;
        }
        if (argc == 0) {
            return 0;
        }
        const auto port = onlyNumber(types, argv, argc);
        if (!port || *port < 1.0 || *port > 65535.0 || *port != std::floor(*port)) {
            return std::nullopt;
        }
        return static_cast<int>(*port);
    }

    void answerStatus(lo_message message, int replyPort) {
        const lo_address sender = lo_message_get_source(message);
        if (sender == nullptr) {
            return;
        }
        lo_address elsewhere = nullptr;
        if (replyPort != 0) {
            elsewhere =
                lo_address_new(lo_address_get_hostname(sender), std::to_string(replyPort).c_str());
        }
        const StatusView view = status.take();
        lo_message reply = lo_message_new();
        lo_message_add_float(reply, static_cast<float>(view.seconds));
        lo_message_add_float(reply, decibels(view.inputPeak));
        lo_message_add_float(reply, decibels(view.outputPeak));
        lo_message_add_int32(reply, static_cast<int32_t>(view.xruns));
        lo_message_add_int32(reply, view.recording ? 1 : 0);
        lo_message_add_string(reply, view.lastCommand.c_str());
        lo_message_add_float(reply, static_cast<float>(view.lastCommandSeconds));
        for (const StatusView::Parameter& parameter : view.parameters) {
            lo_message_add_string(reply, parameterKey(parameter.name).c_str());
            lo_message_add_float(reply, parameter.value);
        }
        lo_message_add_int32(reply, static_cast<int32_t>(handled.load()));
        lo_message_add_int32(reply, static_cast<int32_t>(ignored.load() + malformed()));
        lo_send_message_from(elsewhere != nullptr ? elsewhere : sender, handle, "/kestrune/status",
                             reply);
        lo_message_free(reply);
        if (elsewhere != nullptr) {
            lo_address_free(elsewhere);
        }
    }

    bool send(const LiveCommand& command) { return queue.push(command); }

    uint64_t malformed() const { return malformedPackets.load() - malformedAtStart; }

    static float decibels(float peak) {
        return peak > 0.0f ? static_cast<float>(20.0 * std::log10(static_cast<double>(peak)))
                           : -INFINITY;
    }
};

OscServer::OscServer(int port, CommandQueue& queue, const StatusReader& status) {
    if (!stopping.valid()) {
        throw HostError("--osc: cannot start the OSC server (no pipe to stop it with)");
    }
    auto state = std::make_unique<Server>(queue, status);
    const std::string service = std::to_string(port);
    // liblo picks a free port itself when given none (it takes "0" literally).
    state->handle =
        lo_server_new_with_proto(port == 0 ? nullptr : service.c_str(), LO_UDP, noteError);
    if (state->handle == nullptr) {
        const std::lock_guard<std::mutex> guard(openingError);
        throw HostError("--osc " + service + ": cannot open the UDP port (" + lastError + ")");
    }
    // Bundles timed for later would wait in liblo's queue, without bound: run them now.
    lo_server_enable_queue(state->handle, 0, 1);
    lo_server_add_method(state->handle, nullptr, nullptr, Server::dispatchEntry, state.get());
    state->malformedAtStart = malformedPackets.load();
    portNumber = lo_server_get_port(state->handle);
    server = std::move(state);
    thread = std::thread([this] { serve(); });
}

OscServer::~OscServer() {
    stopping.wake();
    if (thread.joinable()) {
        thread.join();
    }
    lo_server_free(server->handle);
}

OscCounts OscServer::counts() const {
    return {server->handled.load(), server->ignored.load() + server->malformed()};
}

// Waits for a packet or the request to stop, without a timeout: an idle server never wakes.
void OscServer::serve() {
    nameThisThread("kestrune-osc");
    std::array<pollfd, 2> waits{
        {{lo_server_get_socket_fd(server->handle), POLLIN, 0}, {stopping.descriptor(), POLLIN, 0}}};
    while (true) {
        if (poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (waits[1].revents != 0 || (waits[0].revents & POLLNVAL) != 0) {
            return;
        }
        while (lo_server_recv_noblock(server->handle, 0) > 0) {
        }
    }
}

}  // namespace kestrune
