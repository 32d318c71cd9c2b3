// An open libsndfile file, closed when it goes out of scope, and the words for what went wrong.
#pragma once

#include <sndfile.h>

#include <cstring>
#include <memory>
#include <string>

namespace kestrune {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePointer = std::unique_ptr<SNDFILE, SndfileCloser>;

// libsndfile's own text for the last failure of `file` (nullptr: of the last open), else the
// system's reason `savedErrno` gives, else `fallback`: never libsndfile's "No Error".
inline std::string sndfileProblem(SNDFILE* file, int savedErrno, const std::string& fallback) {
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        return sf_strerror(file);
    }
    return savedErrno != 0 ? std::strerror(savedErrno) : fallback;
}

}  // namespace kestrune
