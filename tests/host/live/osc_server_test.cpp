// The OSC server on a loopback UDP port: each address does what the README says, the status
// query is answered to its sender, and whatever else arrives (unknown addresses, wrong arguments,
// values out of range, packets that are no OSC at all, random bytes at a high rate) is counted
// and ignored. Every message is counted once: received = handled + ignored.
#include "host/live/osc_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "loop/command_table.h"

namespace kestrune {

namespace {

// The upper bound on the wait for a status answer, which is polled in 50 ms steps.
constexpr int kReplyWaitMilliseconds = 5000;

// Holds the last answer the client received on /kestrune/status; args point into message, which is
// held by a reference until forgetReply frees it.
struct Reply {
    bool arrived = false;
    std::string types;
    std::vector<lo_arg*> args;
    lo_message message = nullptr;

    // liblo's arguments are only 4-byte aligned: their bytes are copied, not read through lo_arg.
    template <typename T>
    T number(size_t index) const {
        T value;
        std::memcpy(&value, reinterpret_cast<const unsigned char*>(args.at(index)), sizeof value);
        return value;
    }
    std::string text(size_t index) const { return reinterpret_cast<const char*>(args.at(index)); }
};

// The client's liblo handler for the answer. The reference it takes keeps the message and the argv
// pointers into it alive after the handler returns. Returning 0 marks the message as handled.
int keepReply(const char*, const char* types, lo_arg** argv, int argc, lo_message message,
              void* self) {
    auto& reply = *static_cast<Reply*>(self);
    reply.arrived = true;
    reply.types = types;
    lo_message_incref(message);
    reply.message = message;
    reply.args.assign(argv, argv + argc);
    return 0;
}

class OscServerTest : public testing::Test {
protected:
    void SetUp() override {
        // The status answer turns frames into seconds with this rate, so 88200 frames read as 2.0
        // seconds below.
        counters.sampleRate.store(44100);
        // The client is a liblo server on a port the system picks, so it can send queries and also
        // receive their answers.
        client = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
        ASSERT_NE(client, nullptr);
        lo_server_add_method(client, "/kestrune/status", nullptr, keepReply, &reply);
        // Port 0 lets the system choose; port() reports the port that was bound, and the target
        // address uses it.
        server = std::make_unique<OscServer>(0, queue, reader);
        target = lo_address_new("127.0.0.1", std::to_string(server->port()).c_str());
    }

    void TearDown() override {
        server.reset();
        forgetReply();
        lo_address_free(target);
        lo_server_free(client);
    }

    void forgetReply() {
        if (reply.message != nullptr) {
            lo_message_free(reply.message);
        }
        // Resetting also clears arrived, so a later wait ends only on a new answer.
        reply = Reply{};
    }

    void send(const char* path, lo_message message) {
        // Sending from the client's own socket makes the client's port the source, which is where
        // the server answers a status query.
        lo_send_message_from(target, client, path, message);
        lo_message_free(message);
    }

    // Sends a status query and waits for its answer: every message sent before it has then been
    // dispatched (one socket, one thread, in order).
    void query() {
        forgetReply();
        lo_message message = lo_message_new();
        lo_send_message_from(target, client, "/kestrune/status", message);
        lo_message_free(message);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMilliseconds);
        while (!reply.arrived && std::chrono::steady_clock::now() < deadline) {
            // Each poll waits up to 50 ms for a packet and dispatches it to keepReply.
            lo_server_recv_noblock(client, 50);
        }
        ASSERT_TRUE(reply.arrived) << "no answer to the status query";
    }

    std::vector<LiveCommand> drained() {
        std::vector<LiveCommand> commands;
        while (const auto command = queue.pop()) {
            commands.push_back(*command);
        }
        return commands;
    }

    StatusBoard board;
    LiveCounters counters;
    StatusReader reader{board, counters, {"Feedback", "Loop Mix", "Dry Mix"}};
    CommandQueue queue;
    std::unique_ptr<OscServer> server;
    lo_server client = nullptr;
    lo_address target = nullptr;
    Reply reply;
};

// Message builders for the argument shapes the server checks: none, one float, one int32, one
// string, and a name followed by a float for /kestrune/set. Each returns a new message that send
// frees.
lo_message none() { return lo_message_new(); }
lo_message number(float value) {
    lo_message message = lo_message_new();
    lo_message_add_float(message, value);
    return message;
}
lo_message integer(int32_t value) {
    lo_message message = lo_message_new();
    lo_message_add_int32(message, value);
    return message;
}
lo_message text(const char* value) {
    lo_message message = lo_message_new();
    lo_message_add_string(message, value);
    return message;
}
lo_message setting(const char* name, float value) {
    lo_message message = text(name);
    lo_message_add_float(message, value);
    return message;
}

TEST_F(OscServerTest, EveryLoopCommandByItsName) {
    for (const LoopCommand& command : kLoopCommands) {
        // Each command's address is /kestrune/ followed by its name from the table.
        send(("/kestrune/" + std::string(command.name)).c_str(), none());
    }
    ASSERT_NO_FATAL_FAILURE(query());
    const std::vector<LiveCommand> sent = drained();
    ASSERT_EQ(sent.size(), kLoopCommands.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].kind, LiveCommand::Kind::note);
        EXPECT_EQ(sent[i].number, kLoopCommands[i].note) << kLoopCommands[i].name;
    }
    // The status query sent by query() is also counted as handled, hence the + 1.
    EXPECT_EQ(server->counts().handled, kLoopCommands.size() + 1);
    EXPECT_EQ(server->counts().ignored, 0u);
}

// A control surface's button sends 1 when pressed and 0 when let go: one command per press.
TEST_F(OscServerTest, AButtonRunsACommandWhenPressedAndNotWhenLetGo) {
    // Float 1 and int 1 are presses and each queues one command; float 0 is a release that queues
    // nothing but still counts as handled, so the three sends plus the query make 4.
    send("/kestrune/record", number(1.0f));
    send("/kestrune/record", number(0.0f));
    send("/kestrune/record", integer(1));
    ASSERT_NO_FATAL_FAILURE(query());
    EXPECT_EQ(drained().size(), 2u);
    EXPECT_EQ(server->counts().handled, 4u);
}

TEST_F(OscServerTest, ThePedalTheLoopLengthAndTheParameters) {
    // Float 1.0 gives the sustain controller the value 127, and int 0 gives it 0.
    send("/kestrune/sustain", number(1.0f));
    send("/kestrune/sustain", integer(0));
    send("/kestrune/loop-length", integer(2));
    // The name is matched against keys made from the plug-in's parameter names, so loop-mix
    // selects index 1, the second of Feedback, Loop Mix and Dry Mix.
    send("/kestrune/set", setting("loop-mix", 0.25f));
    ASSERT_NO_FATAL_FAILURE(query());
    const std::vector<LiveCommand> sent = drained();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].kind, LiveCommand::Kind::controller);
    EXPECT_EQ(sent[0].number, looper_midi::kSustainController);
    EXPECT_EQ(sent[0].index, 127);
    EXPECT_EQ(sent[1].index, 0);
    EXPECT_EQ(sent[2].number, looper_midi::kLoopLengthController);
    EXPECT_EQ(sent[2].index, 2);
    EXPECT_EQ(sent[3].kind, LiveCommand::Kind::parameterSet);
    EXPECT_EQ(sent[3].index, 1);
    EXPECT_EQ(sent[3].value, 0.25f);
}

TEST_F(OscServerTest, BadMessagesAreCountedAndChangeNothing) {
    // The fifteen bad messages here and the three raw packets below make 18 ignored; the one
    // handled message is the final query.
    send("/kestrune/bogus", none());
    send("/kestrune/*", none());  // no wildcards: the address space is exact
    send("/other/record", none());
    send("/kestrune/record", text("yes"));
    send("/kestrune/sustain", none());
    // Lengths 128 and -1 are refused, while 2 is taken in the previous test.
    send("/kestrune/loop-length", integer(128));
    send("/kestrune/loop-length", integer(-1));
    // 1.5, -0.1 and NaN are refused, and so are an unknown name and a name with no value.
    send("/kestrune/set", setting("loop-mix", 1.5f));
    send("/kestrune/set", setting("loop-mix", -0.1f));
    send("/kestrune/set", setting("loop-mix", std::nanf("")));
    send("/kestrune/set", setting("volume", 0.5f));
    send("/kestrune/set", text("loop-mix"));
    // A status query that names port 0 or 65536, or names its port as a string, is ignored and not
    // answered.
    send("/kestrune/status", integer(0));
    send("/kestrune/status", integer(65536));
    send("/kestrune/status", text("9000"));
    // Packets that are no OSC message: liblo refuses them before any address is looked at.
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The packets go through a plain socket because liblo would not build them. The last one holds
    // NUL bytes, so its length must be given as 20; it is an address and a type tag for a string
    // and a float, with no argument bytes after them.
    for (const std::string& junk : {std::string("hello"), std::string("/kestrune/record"),
                                    std::string("/kestrune/set\0\0\0,sf\0", 20)}) {
        sendto(socket, junk.data(), junk.size(), 0, reinterpret_cast<const sockaddr*>(&address),
               sizeof address);
    }
    close(socket);
    ASSERT_NO_FATAL_FAILURE(query());
    EXPECT_TRUE(drained().empty());
    EXPECT_EQ(server->counts().ignored, 18u);
    EXPECT_EQ(server->counts().handled, 1u);
}

TEST_F(OscServerTest, TheStatusQueryIsAnsweredToItsSender) {
    board.noteParameter(0, 0.5f);
    board.addFrames(44100 * 2);
    // Event 3 is the record command, which the answer names "record".
    board.noteEvent({StatusEvent::Kind::command, 3});  // record
    board.notePeaks(1.0f, 0.1f);
    // One ignored message before the query, so the answer's ignored count reads 1.
    send("/kestrune/bogus", none());
    ASSERT_NO_FATAL_FAILURE(query());
    // Fifteen arguments: the seconds, the input and output peaks in dB, two ints, the last event's
    // name, a float, three parameter key/value pairs at 7 to 12, and the handled and ignored
    // counts at 13 and 14.
    ASSERT_EQ(reply.types, "fffiisfsfsfsfii");
    // 88200 frames at 44100 Hz are 2.0 s; input peak 1.0 is 0 dB and output peak 0.1 is -20 dB.
    EXPECT_EQ(reply.number<float>(0), 2.0f);
    EXPECT_EQ(reply.number<float>(1), 0.0f);
    EXPECT_NEAR(reply.number<float>(2), -20.0f, 1e-4f);
    // Argument 4 reads 1 once the record command event has been noted.
    EXPECT_EQ(reply.number<int32_t>(4), 1);
    EXPECT_EQ(reply.text(5), "record");
    EXPECT_EQ(reply.text(7), "feedback");
    EXPECT_EQ(reply.number<float>(8), 0.5f);
    EXPECT_EQ(reply.text(9), "loop-mix");
    EXPECT_EQ(reply.number<int32_t>(13), 1);  // handled: this query
    EXPECT_EQ(reply.number<int32_t>(14), 1);  // ignored: /kestrune/bogus
}

// A sender that cannot listen on the port it sends from (oscsend) names a port to answer on.
TEST_F(OscServerTest, TheStatusQueryIsAnsweredOnThePortItNames) {
    lo_address direct = lo_address_new("127.0.0.1", std::to_string(server->port()).c_str());
    // lo_send does not use the client's socket, so the int argument names the client's port for
    // the answer to go to.
    lo_send(direct, "/kestrune/status", "i", lo_server_get_port(client));
    lo_address_free(direct);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMilliseconds);
    while (!reply.arrived && std::chrono::steady_clock::now() < deadline) {
        lo_server_recv_noblock(client, 50);
    }
    ASSERT_TRUE(reply.arrived) << "no answer on the port named";
    EXPECT_EQ(reply.types, "fffiisfsfsfsfii");
}

TEST(OscServer, APortInUseIsAClearError) {
    StatusBoard board;
    LiveCounters counters;
    const StatusReader reader(board, counters, {});
    CommandQueue queue;
    // Port 0 binds a free port; the second server asks for that same port while it is still taken.
    const OscServer first(0, queue, reader);
    try {
        const OscServer second(first.port(), queue, reader);
        FAIL() << "a second server opened the same port";
    } catch (const std::exception& error) {
        // The error text must contain the --osc option with the port, followed by the reason.
        EXPECT_NE(std::string(error.what())
                      .find("--osc " + std::to_string(first.port()) + ": cannot open the UDP port"),
                  std::string::npos)
            << error.what();
    }
}

// Random packets (random bytes, and valid messages with bytes changed or cut short) at a high rate
// for a bounded while, on loopback only. Status queries between rounds keep fewer packets in
// flight than the socket holds, so none is dropped and the counts must add up exactly.
TEST_F(OscServerTest, SurvivesRandomAndMalformedPacketsAndCountsEveryOne) {
    constexpr int kRounds = 200;
    constexpr std::chrono::seconds kLongest{20};
    constexpr int kPacketsPerRound = 200;
    std::mt19937 random(12345);
    const std::vector<std::string> valid = [] {
        std::vector<std::string> packets;
        const auto serialise = [&](const char* path, lo_message message) {
            size_t size = 0;
            // The serialised bytes come from malloc and are released with free once they are
            // copied into the string.
            void* bytes = lo_message_serialise(message, path, nullptr, &size);
            packets.emplace_back(static_cast<const char*>(bytes), size);
            free(bytes);
            lo_message_free(message);
        };
        serialise("/kestrune/record", none());
        serialise("/kestrune/record", number(1.0f));
        serialise("/kestrune/set", setting("feedback", 0.5f));
        serialise("/kestrune/loop-length", integer(3));
        serialise("/kestrune/sustain", number(0.0f));
        return packets;
    }();
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint64_t sent = 0;
    const auto began = std::chrono::steady_clock::now();
    // Stops after 200 rounds or 20 seconds, whichever comes first; the fixed seed above makes each
    // run send the same packets.
    for (int round = 0; round < kRounds && std::chrono::steady_clock::now() - began < kLongest;
         ++round) {
        for (int i = 0; i < kPacketsPerRound; ++i) {
            std::string packet;
            // A third of the packets are 1 to 200 random bytes. The rest are valid packets with 0
            // to 3 bytes replaced, and one time in four they are also cut to between 1 byte and
            // their full size. Either way no packet is empty, so packet[0] exists.
            if (random() % 3 == 0) {
                packet.resize(1 + random() % 200);
                for (char& byte : packet) {
                    byte = static_cast<char>(random());
                }
            } else {
                packet = valid[random() % valid.size()];
                for (int changes = static_cast<int>(random() % 4); changes > 0; --changes) {
                    packet[random() % packet.size()] = static_cast<char>(random());
                }
                if (random() % 4 == 0) {
                    packet.resize(1 + random() % packet.size());
                }
            }
            if (packet[0] == '#') {
                packet[0] = '/';  // bundles hold several messages: kept out of the count
            }
            // Only packets the socket sent whole are counted, so received can be compared with
            // sent exactly.
            if (sendto(socket, packet.data(), packet.size(), 0,
                       reinterpret_cast<const sockaddr*>(&address),
                       sizeof address) == static_cast<ssize_t>(packet.size())) {
                ++sent;
            }
        }
        ASSERT_NO_FATAL_FAILURE(query());
        // The query is also a message the server receives, and draining keeps the command queue
        // from filling up between rounds.
        ++sent;
        drained();
    }
    close(socket);
    const OscCounts counts = server->counts();
    std::cout << "[ osc fuzz ] " << sent << " packets in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count()
              << " s: " << counts.handled << " handled, " << counts.ignored << " ignored"
              << std::endl;
    EXPECT_EQ(counts.received(), sent);
    // The last answer counted the same, itself included.
    EXPECT_EQ(static_cast<uint64_t>(reply.number<int32_t>(13)), counts.handled);
    EXPECT_EQ(static_cast<uint64_t>(reply.number<int32_t>(14)), counts.ignored);
    // Each round's query is handled, so more handled than rounds means some of the altered valid
    // packets were handled too.
    EXPECT_GT(counts.handled, static_cast<uint64_t>(kRounds));
    EXPECT_GT(counts.ignored, 0u);
}

}  // namespace

}  // namespace kestrune
