# Sign-in controllers: splash configuration, login, device registration, post-login flow, sign-out.
target_sources(vantro_logic PRIVATE
  presentation/auth/auth_logout_handler.cpp
  presentation/auth/post_auth_flow_handler.cpp
  presentation/auth/request_failure.cpp
  presentation/device_registration/device_registration_cubit.cpp
  presentation/device_registration/device_registration_state.cpp
  presentation/login/login_cubit.cpp
  presentation/login/login_state.cpp
  presentation/splash/config_cubit.cpp
  presentation/splash/config_state.cpp
  presentation/splash/splash_startup.cpp
)
