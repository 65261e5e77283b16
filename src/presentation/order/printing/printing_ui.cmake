target_sources(vantro_ui PRIVATE
  presentation/order/printing/qt_installed_printer_service.cpp
)
