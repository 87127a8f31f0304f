-- What a user of the guide's Neovim setup sees, run by tests/editors/test_neovim.py
-- after init.lua: opens the project's files in $QOR_NVIM_PROJECT, uses the
-- server on them and writes what came back as JSON to $QOR_NVIM_RESULTS.
local project = vim.env.QOR_NVIM_PROJECT
local results = {}
local WAIT_MS = 20000

-- Once one wait has run out, the rest are not waited for: the session ends
-- soon and the checks in Python say what was missing.
local patient = true
local function wait_for(condition)
  local met = vim.wait(patient and WAIT_MS or 0, condition, 20)
  patient = patient and met
  return met
end

local function qor_clients()
  return vim.lsp.get_clients({ bufnr = 0, name = "qor" })
end

local function open(name)
  vim.cmd.edit(vim.fn.fnameescape(project .. "/" .. name))
  results[name] = { filetype = vim.bo.filetype }
  return wait_for(function()
    return #qor_clients() > 0
  end)
end

local function diagnostics()
  open("broken.qor")
  wait_for(function()
    return #vim.diagnostic.get(0) > 0
  end)
  local found = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(found, {
      lnum = d.lnum,
      col = d.col,
      end_lnum = d.end_lnum,
      end_col = d.end_col,
      severity = d.severity,
      source = d.source,
      message = d.message,
    })
  end
  results["broken.qor"].diagnostics = found
  local client = qor_clients()[1]
  results["broken.qor"].root_dir = client and client.root_dir or vim.NIL
end

local function mapped_to(lhs, callback)
  local mapping = vim.fn.maparg(lhs, "n", false, true)
  return mapping.buffer == 1 and mapping.callback == callback
end

local function formatting()
  if open("unformatted.qor") then
    wait_for(function()
      return #vim.lsp.get_clients({ bufnr = 0, method = "textDocument/formatting" }) > 0
    end)
    vim.lsp.buf.format({ timeout_ms = WAIT_MS })
  end
  results["unformatted.qor"].lines = vim.api.nvim_buf_get_lines(0, 0, -1, true)
  results["unformatted.qor"].leader_f_formats = mapped_to("<Leader>f", vim.lsp.buf.format)
end

local function definition()
  if open("definition.qor") then
    -- LspAttach maps gd once the server has started.
    wait_for(function()
      return mapped_to("gd", vim.lsp.buf.definition)
    end)
  end
  results["definition.qor"].gd_goes_to_definition = mapped_to("gd", vim.lsp.buf.definition)
  -- On the "c" of the use's "$core".
  local use, column = unpack(vim.fn.searchpos("FROM \\zs\\$core"))
  vim.api.nvim_win_set_cursor(0, { use, column })
  vim.cmd.normal("gd")
  wait_for(function()
    return vim.api.nvim_win_get_cursor(0)[1] ~= use
  end)
  results["definition.qor"].cursor = vim.api.nvim_win_get_cursor(0)
end

local ok, fault = xpcall(function()
  diagnostics()
  formatting()
  definition()
  results.qor_clients = #vim.lsp.get_clients({ name = "qor" })
end, debug.traceback)
results.fault = ok and vim.NIL or fault
vim.fn.writefile({ vim.json.encode(results) }, vim.env.QOR_NVIM_RESULTS)
vim.cmd("qa!")
