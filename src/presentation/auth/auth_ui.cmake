# Sign-in screens: splash, login, offline user name, device registration, branch dialog, overlay.
target_sources(vantro_ui PRIVATE
  presentation/auth/auth_form_header.cpp
  presentation/auth/auth_page_frame.cpp
  presentation/auth/auth_text_field.cpp
  presentation/auth/failure_alert_gate.cpp
  presentation/auth/loading_overlay.cpp
  presentation/auth/screen_dialogs.cpp
  presentation/auth/screen_shown.cpp
  presentation/auth/select_branch_dialog.cpp
  presentation/auth/widget_auth_logout_ui.cpp
  presentation/auth/widget_post_auth_flow_ui.cpp
  presentation/device_registration/device_registration_screen.cpp
  presentation/login/login_screen.cpp
  presentation/login/offline_username_screen.cpp
  presentation/splash/splash_logo.cpp
  presentation/splash/splash_screen.cpp
)
