# The backend tests sign their requests with the client's own key material.
list(APPEND tools_EXTRA_LINKS quorvane_core)
