#include "cli/result_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velmora::cli {

ResultOutput::~ResultOutput()
{
    if (m_path) {
        if (m_stream != nullptr) {
            std::fclose(m_stream);
        }
        if (!m_temporaryPath.empty()) {
            unlink(m_temporaryPath.c_str());
        }
    }
}

bool ResultOutput::open(const std::optional<std::string>& path, std::string& error)
{
    if (!path) {
        return true;
    }
    // A device, a pipe or a terminal is written as it is: there is no file
    // to replace, and a rename would put a plain file in its place.
    struct stat status {};
    if (stat(path->c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        m_stream = std::fopen(path->c_str(), "w");
        if (m_stream == nullptr) {
            error = "cannot write '" + *path + "': " + std::strerror(errno);
            return false;
        }
        m_path = path;
        return true;
    }
    std::string temporary = *path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write '" + *path + "': " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; the result is an ordinary file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    m_stream = fdopen(fd, "w");
    m_path = path;
    m_temporaryPath = temporary;
    return true;
}

bool ResultOutput::fail()
{
    if (m_failure == 0) {
        m_failure = errno != 0 ? errno : EIO;
    }
    return false;
}

bool ResultOutput::write(std::string_view text)
{
    if (m_failure != 0) {
        return false;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_stream) != text.size() || std::fflush(m_stream) != 0) {
        return fail();
    }
    return true;
}

bool ResultOutput::commit()
{
    if (m_failure != 0) {
        return false;
    }
    errno = 0;
    if (!m_path) {
        return std::fflush(m_stream) == 0 || fail();
    }
    const bool replacing = !m_temporaryPath.empty();
    const bool written = std::fflush(m_stream) == 0 && (!replacing || fsync(fileno(m_stream)) == 0);
    const int saved = errno;
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    errno = saved != 0 ? saved : errno;
    if (!written || !closed || (replacing && std::rename(m_temporaryPath.c_str(), m_path->c_str()) != 0)) {
        return fail();
    }
    m_temporaryPath.clear();
    return true;
}

bool ResultOutput::brokenPipe() const
{
    return m_failure == EPIPE && !m_path;
}

std::string ResultOutput::failureText() const
{
    return "cannot write the results" + (m_path ? " to '" + *m_path + "'" : std::string()) + ": " +
           std::strerror(m_failure);
}

}  // namespace velmora::cli
