#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace vds {

// Turns an ESC/POS byte stream back into ticket images. Understood: ESC @ (initialise),
// GS v 0 (raster bit image), ESC d n (feed), GS V (cut). Text and unknown bytes are skipped;
// a command cut short at the end of the stream is ignored.
class EscPosDecoder {
public:
    struct Result {
        std::vector<QImage> tickets;  // one per cut (and one for raster left after the last cut)
        int unknownBytes = 0;
        int feedLines = 0;
        int cuts = 0;
    };

    static Result decode(const QByteArray &bytes);
};

}  // namespace vds
