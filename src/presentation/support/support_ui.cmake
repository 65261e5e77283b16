# The support page's addresses and the rule of what it may open (no widgets).
target_sources(vantro_logic PRIVATE
  presentation/support/support_links.cpp
  presentation/support/support_links.h)

target_sources(vantro_ui PRIVATE
  presentation/support/commands_panel.cpp
  presentation/support/commands_panel.h
  presentation/support/support_link_button.cpp
  presentation/support/support_link_button.h
  presentation/support/support_panel.cpp
  presentation/support/support_panel.h)

