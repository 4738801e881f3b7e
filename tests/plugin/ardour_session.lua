-- Run by ardour_session.sh through Ardour's headless Lua interpreter. One phase per run:
--   new:    a session with a MIDI track holding the plug-in; prints the plug-in's controls
--           as Ardour reads them right after load, after a factory preset and after two
--           values set through Ardour's own controls, then saves.
--   reopen: loads the saved session, prints the controls, saves again.
-- Printed lines: "<stage> <control label>=<value>", "preset <label> user=<bool>", and
-- "phase done" at the end.
local phase, dir, uri = arg[1], arg[2], arg[3]

AudioEngine:set_backend("None (Dummy)", "", "")

local function controls(proc)
  local plugin = proc:to_insert():plugin(0)
  local list, which = {}, 0
  for port = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_is_control(port) then
      if plugin:parameter_is_input(port) then
        list[plugin:parameter_label(port)] = which
      end
      which = which + 1
    end
  end
  return list
end

local function show(stage, proc)
  local list, names = controls(proc), {}
  for label in pairs(list) do names[#names + 1] = label end
  table.sort(names)
  for _, label in ipairs(names) do
    local ok = false
    print(stage .. " " .. label .. "=" .. ARDOUR.LuaAPI.get_processor_param(proc, list[label], ok))
  end
end

-- Lets the engine run the plug-in for a while (its parameters follow the ports there).
local function settle() ARDOUR.LuaAPI.usleep(600000) end

if phase == "new" then
  assert(create_session(dir, "zarn", 48000), "no session")
  local info = ARDOUR.LuaAPI.new_plugin_info(uri, ARDOUR.PluginType.LV2)
  assert(not info:isnil(), "Ardour does not find " .. uri)
  local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Voc",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  assert(tracks:size() == 1, "no track")
  local proc
  for track in tracks:iter() do proc = track:nth_plugin(0) end
  assert(not proc:isnil(), "the track holds no plug-in")
  settle()
  show("loaded", proc)
  local plugin = proc:to_insert():plugin(0)
  for preset in plugin:get_info():get_presets(false):iter() do
    print("preset " .. preset.label .. " user=" .. tostring(preset.user))
  end
  assert(plugin:load_preset(plugin:preset_by_label("cylon vocoder")), "preset not loaded")
  settle()
  show("preset", proc)
  local c = controls(proc)
  ARDOUR.LuaAPI.set_processor_param(proc, c["Knob 3"], 99)
  ARDOUR.LuaAPI.set_processor_param(proc, c["Output"], -3.5)
  settle()
  show("set", proc)
  Session:save_state("")
  close_session()
elseif phase == "reopen" then
  assert(load_session(dir, "zarn"), "the session does not load")
  settle()
  for route in Session:get_routes():iter() do
    local proc = route:nth_plugin(0)
    if not proc:isnil() then show("reopened", proc) end
  end
  Session:save_state("")
  close_session()
end
print("phase done")
