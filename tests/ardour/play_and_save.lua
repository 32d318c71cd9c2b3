-- ardour7-lua play_and_save.lua SESSION_DIR SESSION_NAME SECONDS
-- Opens the session, plays it from its start for SECONDS in real time (the dummy backend's
-- clock), stops, saves the session with the plug-ins' state as the playing left it, and closes
-- it. (A render by Lua's simple_export followed by a save crashes Ardour 7.3 now and then, in
-- the audio thread's tear-down of the export; playing does the same work without it.)
local session_dir, session_name, seconds = arg[1], arg[2], tonumber(arg[3])
assert(seconds, "usage: play_and_save.lua SESSION_DIR SESSION_NAME SECONDS")

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no dummy audio backend")
backend:set_device_name("Silence")
backend:set_sample_rate(44100)
backend:set_buffer_size(1024)
assert(AudioEngine:start(false) == 0, "the audio engine does not start")

local session = load_session(session_dir, session_name)
assert(session, "cannot open the session")
session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(math.floor(seconds * 1000000))
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
assert(session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
close_session()
