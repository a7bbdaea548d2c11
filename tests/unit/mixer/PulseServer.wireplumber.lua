-- The machine's sound cards and cameras stay with the desktop's own session, and without a
-- session bus there is no portal to ask.
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
