#pragma once

// Loading status of every controller that talks to the backend.
enum class RequestStatus { init, loading, success, failure, noInternet };
