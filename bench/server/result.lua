-- wrk script: verified result posts. Arguments: the file bobblepip-games wrote, then the thread
-- count. Each wrk thread posts a disjoint share of the prepared games, each game once; a thread
-- that runs out stops and says so at the end (a second result would be a refusal, not a post).
local threads = {}
local mine = {}
local nextGame = 0

function setup(thread)
  thread:set("id", #threads)
  threads[#threads + 1] = thread
end

function init(args)
  local count = tonumber(args[2])
  local n = 0
  for line in io.lines(args[1]) do
    if n % count == id then
      local ticket, game, body = line:match("^(%S+) (%S+) (.*)$")
      mine[#mine + 1] = {ticket, "/v1/games/" .. game .. "/result", body}
    end
    n = n + 1
  end
end

function request()
  nextGame = nextGame + 1
  if nextGame > #mine then
    ran_out = true
    wrk.thread:stop()
    nextGame = #mine
  end
  local post = mine[nextGame]
  return wrk.format("POST", post[2], {["Authorization"] = "Bearer " .. post[1], ["Content-Type"] = "application/json"},
                    post[3])
end

function done(summary, latency, requests)
  for _, thread in ipairs(threads) do
    if thread:get("ran_out") then
      io.write("ran out of prepared games\n")
      return
    end
  end
end
