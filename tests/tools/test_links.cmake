# The backend tests sign their requests with the client's own key material.
list(APPEND tools_EXTRA_LINKS quorvane_core)
# The tools are programs, tested through their command lines.
list(APPEND tools_EXTRA_LINKS nlohmann_json::nlohmann_json)
