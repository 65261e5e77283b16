target_sources(vantro_logic PRIVATE
  presentation/order/printing/category_kitchen_tickets.cpp
  presentation/order/printing/installed_printer_selector.cpp
  presentation/order/printing/kitchen_ticket.cpp
  presentation/order/printing/kitchen_ticket_view.cpp
  presentation/order/printing/network_printer_connection.cpp
  presentation/order/printing/order_receipt.cpp
  presentation/order/printing/order_receipt_printer.cpp
  presentation/order/printing/order_receipt_view.cpp
  presentation/order/printing/placed_order_printer.cpp
  presentation/order/printing/print_capture.cpp
  presentation/order/printing/print_document.cpp
  presentation/order/printing/receipt_pdf_page.cpp
  presentation/order/printing/thermal_raster.cpp
)
