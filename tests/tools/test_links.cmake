# The tools are programs, tested through their command lines.
list(APPEND tools_EXTRA_LINKS nlohmann_json::nlohmann_json)
