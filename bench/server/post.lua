-- wrk script: score posts. Arguments: the thread count, then session tickets. Each wrk thread
-- owns a disjoint share of the tickets and posts rising values, so every post is a real write.
local counter = 0
local mine = {}
local path = "/v1/players/me/statistics"
local nextId = 0

function setup(thread)
  thread:set("id", nextId)
  nextId = nextId + 1
end

function init(args)
  local threads = tonumber(args[1])
  for i = 2 + id, #args, threads do
    mine[#mine + 1] = args[i]
  end
end

function request()
  counter = counter + 1
  local ticket = mine[(counter % #mine) + 1]
  local body = '{"statistics":[{"name":"Mobile_Ranking","value":' .. counter .. '}]}'
  return wrk.format("POST", path, {["Authorization"] = "Bearer " .. ticket, ["Content-Type"] = "application/json"}, body)
end
