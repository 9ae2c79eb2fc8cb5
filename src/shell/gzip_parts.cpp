#include "shell/gzip_parts.h"

#include <zlib.h>

#include <algorithm>
#include <deque>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace ledgrix::shell {

namespace {

// Input of one gzip member compressed on a thread of its own.
constexpr qint64 ChunkSize = 1024 * 1024;
// Smallest block a cut member is cut at, and room kept for the empty block
// each sync flush adds: a member stays within its disk's space.
constexpr qint64 MinBlock = 256;
constexpr qint64 CutBlock = 256 * 1024;
constexpr qint64 FlushMargin = 64;
constexpr qint64 ReadBlock = 1024 * 1024;

using Deflater = std::unique_ptr<z_stream, int (*)(z_stream*)>;

// 15 window bits + 16: gzip header and trailer. The fastest level: a data set
// of 340 MB packs to about a third in a fraction of the default's time.
bool startDeflate(z_stream& zs) {
    return deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

// `input` as one whole gzip member; empty when zlib fails.
QByteArray deflateMember(const QByteArray& input) {
    z_stream zs{};
    if (!startDeflate(zs))
        return {};
    Deflater guard(&zs, deflateEnd);
    QByteArray member(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(input.size())) + 64),
                      Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    zs.avail_in = static_cast<uInt>(input.size());
    zs.next_out = reinterpret_cast<Bytef*>(member.data());
    zs.avail_out = static_cast<uInt>(member.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        return {};
    member.resize(static_cast<qsizetype>(zs.total_out));
    return member;
}

// Compresses `input` into `out` as members cut where a disk of `layout` is
// full: each member fills what its disk has left, and the next disk takes
// the rest.
std::optional<CompressFailure::Kind> cutIntoMembers(const QByteArray& input, QFile& out, int file, DiskLayout& layout) {
    z_stream zs{};
    if (!startDeflate(zs))
        return CompressFailure::Kind::Write;
    Deflater guard(&zs, deflateEnd);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    std::int64_t memberStart = out.pos();
    std::int64_t memberBytes = 0;
    bool memberOpen = false;
    // Runs deflate over what was given it and writes out everything it gives.
    auto deflateAll = [&](int flush) {
        int rc = Z_OK;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
            zs.avail_out = static_cast<uInt>(buffer.size());
            rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR)
                return false;
            const qint64 have = buffer.size() - static_cast<qint64>(zs.avail_out);
            if (out.write(buffer.constData(), have) != have)
                return false;
            memberBytes += have;
        } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        return true;
    };
    // Ends the member with whatever input deflate still holds.
    auto endMember = [&] {
        if (!deflateAll(Z_FINISH))
            return false;
        layout.add({file, memberStart, memberBytes});
        memberStart += memberBytes;
        memberBytes = 0;
        memberOpen = false;
        return deflateReset(&zs) == Z_OK;
    };
    // Whether `n` more bytes, flushed, and the member's end fit the disk.
    auto fits = [&](qint64 n) {
        return memberBytes + static_cast<std::int64_t>(deflateBound(&zs, static_cast<uLong>(n))) + FlushMargin <=
               layout.remaining;
    };
    const qint64 total = input.size();
    qint64 done = 0;
    do {
        qint64 n = std::min(CutBlock, total - done);
        while (n > MinBlock && !fits(n))
            n /= 2;
        if (!fits(n)) {
            if (memberOpen) {
                if (!endMember())
                    return CompressFailure::Kind::Write;
            } else if (layout.disks.back().empty()) {
                return CompressFailure::Kind::DisksTooSmall;
            }
            layout.newDisk();
            continue;
        }
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData() + done));
        zs.avail_in = static_cast<uInt>(n);
        done += n;
        memberOpen = true;
        if (done == total) {
            if (!endMember())
                return CompressFailure::Kind::Write;
        } else if (!deflateAll(Z_SYNC_FLUSH)) {
            return CompressFailure::Kind::Write;
        }
    } while (memberOpen || done < total);
    return std::nullopt;
}

}  // namespace

void DiskLayout::newDisk() {
    disks.emplace_back();
    remaining = diskBytes;
}

void DiskLayout::add(const BackupPart& part) {
    auto& disk = disks.back();
    if (!disk.empty() && disk.back().file == part.file && disk.back().offset + disk.back().length == part.offset)
        disk.back().length += part.length;
    else
        disk.push_back(part);
    remaining -= part.length;
}

std::optional<CompressFailure> compressIntoParts(const QString& source, QFile& out, int file, DiskLayout& layout,
                                                 const std::atomic<bool>& stop) {
    using Kind = CompressFailure::Kind;
    const QString writeError = QStringLiteral("Unable to write ") + out.fileName();
    auto failure = [&](Kind kind) {
        switch (kind) {
        case Kind::Read: return CompressFailure{kind, QStringLiteral("Unable to read ") + source};
        case Kind::Write: return CompressFailure{kind, writeError};
        case Kind::DisksTooSmall: return CompressFailure{kind, QStringLiteral("The disks are too small for the backup.")};
        case Kind::Stopped: break;
        }
        return CompressFailure{Kind::Stopped, QString()};
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failure(Kind::Read);
    if (layout.lastFull())
        layout.newDisk();

    // Megabytes compressed side by side, a few ahead of the one laid out.
    const std::size_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    struct Chunk {
        QByteArray input;
        std::future<QByteArray> member;
    };
    std::deque<Chunk> pending;
    const qint64 total = in.size();
    qint64 readAt = 0;
    bool launchedEmpty = false;
    auto launch = [&] {
        QByteArray input(std::min(ChunkSize, total - readAt), Qt::Uninitialized);
        for (qint64 got = 0; got < input.size();) {
            const qint64 n = in.read(input.data() + got, std::min(ReadBlock, input.size() - got));
            if (n <= 0)
                return false;
            got += n;
        }
        readAt += input.size();
        pending.push_back({input, std::async(std::launch::async, [input] { return deflateMember(input); })});
        return true;
    };
    for (;;) {
        while (pending.size() < 2 * threads && (readAt < total || (total == 0 && !launchedEmpty))) {
            launchedEmpty = true;
            if (!launch())
                return failure(Kind::Read);
        }
        if (pending.empty())
            return std::nullopt;
        if (stop)
            return failure(Kind::Stopped);
        Chunk chunk = std::move(pending.front());
        pending.pop_front();
        const QByteArray member = chunk.member.get();
        if (member.isEmpty())
            return failure(Kind::Write);
        if (member.size() <= layout.remaining) {
            const std::int64_t at = out.pos();
            if (out.write(member) != member.size())
                return failure(Kind::Write);
            layout.add({file, at, member.size()});
        } else if (const std::optional<Kind> cut = cutIntoMembers(chunk.input, out, file, layout)) {
            return failure(*cut);
        }
    }
}

namespace {

// A member inflated from `data` at `offset` into a buffer of the pool: its
// bytes, and where it ends.
struct Member {
    bool ok = false;
    std::int64_t end = 0;
    std::vector<char> bytes;
    std::size_t length = 0;
};

// Inflates the one gzip member at `offset` of `data` into `buffer`; each time
// the buffer is full, and at the member's end, `flush(n, atEnd)` takes the
// `n` bytes it holds (false stops). False when the bytes there are no whole
// member, or `flush` stopped.
template <typename Flush>
bool inflateMember(const uchar* data, std::int64_t size, std::int64_t offset, std::int64_t& end, char* buffer,
                   std::size_t capacity, Flush&& flush) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return false;
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    zs.next_in = const_cast<Bytef*>(data + offset);
    zs.avail_in = static_cast<uInt>(std::min<std::int64_t>(size - offset, std::numeric_limits<uInt>::max()));
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = static_cast<uInt>(capacity);
    for (;;) {
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return false;
        const std::size_t held = capacity - zs.avail_out;
        if (rc == Z_STREAM_END) {
            end = offset + static_cast<std::int64_t>(zs.total_in);
            return flush(held, true);
        }
        if (zs.avail_out == 0) {
            if (!flush(held, false))
                return false;
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = static_cast<uInt>(capacity);
        } else if (zs.avail_in == 0) {
            return false;  // the input ended inside the member
        }
    }
}

// Output buffers handed from one member's inflation to the next, so that
// their pages are not asked of the system anew for every member.
class BufferPool {
public:
    explicit BufferPool(std::size_t size) : m_size(size) {}
    std::vector<char> take() {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty())
            return std::vector<char>(m_size);
        std::vector<char> buffer = std::move(m_spare.back());
        m_spare.pop_back();
        return buffer;
    }
    void give(std::vector<char> buffer) {
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(buffer));
    }

private:
    std::size_t m_size;
    std::mutex m_mutex;
    std::vector<std::vector<char>> m_spare;
};

// The offsets in `data` where a gzip member as this program writes it may
// begin: the gzip magic, deflate, no flags, no time.
std::vector<std::int64_t> memberStarts(const uchar* data, std::int64_t size) {
    static const uchar header[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::vector<std::int64_t> starts;
    for (std::int64_t i = 1; i + static_cast<std::int64_t>(sizeof header) <= size; ++i) {
        i = static_cast<std::int64_t>(std::find(data + i, data + size, header[0]) - data);
        if (i + static_cast<std::int64_t>(sizeof header) > size)
            break;
        if (std::equal(header, header + sizeof header, data + i))
            starts.push_back(i);
    }
    return starts;
}

}  // namespace

StreamResult unpackGzipParts(const QStringList& parts, const QString& target) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return StreamResult::WriteFailed;
    auto write = [&](const char* bytes, qint64 n) { return out.write(bytes, n) == n; };
    // A guess holds at most twice a member's megabyte; a larger member is
    // inflated where the chain reaches it.
    BufferPool pool(2 * ChunkSize);
    std::vector<char> direct(ReadBlock);
    const std::size_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (const QString& path : parts) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return StreamResult::ReadFailed;
        const std::int64_t size = in.size();
        const uchar* data = size > 0 ? in.map(0, size) : nullptr;
        if (size > 0 && !data)
            return StreamResult::ReadFailed;
        if (size == 0)
            return StreamResult::BadData;
        const std::vector<std::int64_t> starts = memberStarts(data, size);
        struct Guess {
            std::int64_t offset;
            std::future<Member> member;
        };
        std::deque<Guess> guesses;
        std::size_t next = 0;
        std::int64_t at = 0;
        bool writeFailed = false;
        while (at < size) {
            while (guesses.size() < 2 * threads && next < starts.size()) {
                const std::int64_t offset = starts[next++];
                if (offset <= at)
                    continue;
                guesses.push_back({offset, std::async(std::launch::async, [data, size, offset, &pool] {
                                       Member m;
                                       m.bytes = pool.take();
                                       m.ok = inflateMember(data, size, offset, m.end, m.bytes.data(), m.bytes.size(),
                                                            [&m](std::size_t n, bool atEnd) {
                                                                m.length = n;
                                                                return atEnd;
                                                            });
                                       return m;
                                   })});
            }
            while (!guesses.empty() && guesses.front().offset < at) {
                pool.give(guesses.front().member.get().bytes);
                guesses.pop_front();
            }
            if (!guesses.empty() && guesses.front().offset == at) {
                Member m = guesses.front().member.get();
                guesses.pop_front();
                const bool written = m.ok && write(m.bytes.data(), static_cast<qint64>(m.length));
                pool.give(std::move(m.bytes));
                if (m.ok && !written)
                    return StreamResult::WriteFailed;
                if (m.ok) {
                    at = m.end;
                    continue;
                }
            }
            // The member here was not guessed (the first, or one larger than
            // a guess may grow): inflated straight into the file.
            std::int64_t end = 0;
            if (!inflateMember(data, size, at, end, direct.data(), direct.size(), [&](std::size_t n, bool) {
                    writeFailed = !write(direct.data(), static_cast<qint64>(n));
                    return !writeFailed;
                }))
                return writeFailed ? StreamResult::WriteFailed : StreamResult::BadData;
            at = end;
        }
    }
    out.close();
    return out.error() == QFileDevice::NoError ? StreamResult::Done : StreamResult::WriteFailed;
}

std::optional<quint32> crcOfRange(const QString& path, std::int64_t offset, std::int64_t length) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(offset))
        return std::nullopt;
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray block(ReadBlock, Qt::Uninitialized);
    std::int64_t left = length;
    while (left > 0) {
        const qint64 got = file.read(block.data(), std::min<std::int64_t>(left, block.size()));
        if (got <= 0)
            return std::nullopt;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), static_cast<uInt>(got));
        left -= got;
    }
    return static_cast<quint32>(crc);
}

}  // namespace ledgrix::shell
