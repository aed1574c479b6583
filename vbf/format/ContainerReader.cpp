#include "vbf/format/ContainerReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "vbf/format/BackgroundSha256.h"
#include "vbf/format/Checksums.h"
#include "vbf/format/Container.h"
#include "vbf/format/DataFormatField.h"
#include "vbf/codecs/Decoders.h"
#include "vbf/platform/FileSystem.h"
#include "vbf/platform/LargeBuffer.h"
#include "vbf/format/HeaderFields.h"

namespace vbf {

namespace {

// Large enough that reading costs few calls, small enough to stay in the processor's cache
// while its bytes are checked and written. The buffers are large arrays (LargeBuffer.h): on
// a large page, a buffer's first filling costs one fault instead of one per 4 KiB.
constexpr std::size_t kReadSize = std::size_t{512} << 10;

// Buffered reading of a file or a pipe, or bytes in memory read in place, that keeps the
// CRC-32 of everything read after a chosen point.
class ReadBuffer {
public:
    explicit ReadBuffer(const ContainerSource& source) : file_(source.File()) {
        if (file_) {
            buffers_[0] = NewLargeArray(kReadSize);
            bytes_ = buffers_[0].get();
        } else {
            bytes_ = source.Bytes();
            end_ = static_cast<std::size_t>(source.Length());
            total_ = source.Length();
            ended_ = true;
        }
    }

    std::FILE* File() const { return file_; }

    // Keeps the bytes handed out where they are while somebody else still reads them: reads
    // alternate between two buffers, and before one is read into again, `settle` is called
    // with what `mark` said when the reading left it. `prepare` is given the second buffer
    // first, to touch its pages while the first one is read into, and settled before use.
    void LendOut(std::function<std::size_t()> mark, std::function<void(std::size_t)> settle,
                 const std::function<void(unsigned char*, std::size_t)>& prepare) {
        if (!file_) return;  // bytes in memory stay where they are
        buffers_[1] = NewLargeArray(kReadSize);
        prepare(buffers_[1].get(), kReadSize);
        markWhenLeft_[1] = mark();
        mark_ = std::move(mark);
        settle_ = std::move(settle);
    }

    // Reads until `wanted` bytes are at hand or the input ends; the bytes at hand.
    std::size_t Fill(std::size_t wanted) {
        if (end_ - begin_ >= wanted || ended_) {
            return end_ - begin_;
        }
        unsigned char* const to = NextBuffer();
        std::memmove(to, bytes_ + begin_, end_ - begin_);
        bytes_ = to;
        end_ -= begin_;
        begin_ = 0;
        while (end_ < wanted && !ended_) {
            const std::size_t got = std::fread(to + end_, 1, kReadSize - end_, file_);
            if (got == 0) {
                ended_ = true;
                if (std::ferror(file_)) error_ = platform::LastError();
                break;
            }
            if (checksumming_) crc32_ = Crc32(to + end_, got, crc32_);
            end_ += got;
            total_ += got;
        }
        return end_ - begin_;
    }

    // Whether nothing follows the bytes at hand.
    bool Ended() const { return ended_; }
    std::size_t AtHand() const { return end_ - begin_; }
    const unsigned char* Data() const { return bytes_ + begin_; }
    void Consume(std::size_t count) { begin_ += count; }
    // The offset in the input of the next byte at hand.
    std::uint64_t Offset() const { return total_ - (end_ - begin_); }

    // From here on, every byte read goes into the CRC-32, those at hand included.
    void StartChecksum() {
        checksumming_ = true;
        crc32_ = Crc32(Data(), end_ - begin_);
    }
    // Passes over `count` bytes of a file, unread, once every byte at hand is consumed.
    void SkipUnread(std::uint64_t count) {
        total_ += count;
        if (const std::error_code error = platform::SeekTo(file_, total_)) {
            error_ = error;
            ended_ = true;
        }
        skipped_ = true;
    }

    // Reads the input to its end; the CRC-32 of everything since StartChecksum, unless some
    // of it was skipped.
    std::optional<std::uint32_t> ChecksumToEnd() {
        while (Fill(kReadSize) > 0 && !ended_) Consume(end_ - begin_);
        return skipped_ ? std::nullopt : std::optional<std::uint32_t>(crc32_);
    }

    std::uint64_t Total() const { return total_; }
    const std::error_code& Error() const { return error_; }

private:
    std::FILE* const file_;
    // The buffer that the next read goes into: the one in use, or the other one when bytes
    // are lent out, once its borrowers are done with it.
    unsigned char* NextBuffer() {
        if (!buffers_[1]) return buffers_[0].get();
        const std::size_t left = current_;
        current_ ^= 1;
        markWhenLeft_[left] = mark_();
        settle_(markWhenLeft_[current_]);
        return buffers_[current_].get();
    }

    LargeArray buffers_[2];  // of a file; the second one when bytes are lent out
    std::size_t current_ = 0;  // the buffer in use
    std::function<std::size_t()> mark_;
    std::function<void(std::size_t)> settle_;
    std::size_t markWhenLeft_[2] = {0, 0};
    const unsigned char* bytes_;  // the buffer in use, or the bytes in memory
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t total_ = 0;
    bool ended_ = false;
    std::error_code error_;
    bool checksumming_ = false;
    std::uint32_t crc32_ = 0;
    bool skipped_ = false;
};

// Just after the first line feed and "}" that starts at one of the first `candidates` of
// `bytes` (and ends within them), or 0 where none does.
std::size_t EndOfFirstLineStartingWithBrace(const unsigned char* bytes, std::size_t candidates) {
    for (std::size_t i = 0; i < candidates; ++i) {
        const void* found = std::memchr(bytes + i, kHeaderTerminator[0], candidates - i);
        if (!found) break;
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
        if (CountMismatches(bytes + i, kHeaderTerminator, 2) == 0) return i + 2;
    }
    return 0;
}

class ContainerReader final : private DecodedSink {
public:
    ContainerReader(const ContainerSource& input, BlockHandler& handler, const ReadOptions& options)
        : in_(input), handler_(handler), options_(options) {}

    ContainerRead Read() {
        if (FindHeader() && ReadBlocks()) {
            if (result_.blocks == 0) {
                result_.status = Status::NoDataBlocks;
            } else if (options_.checksums) {
                CheckFile();
            }
            if (statements_ && result_.Delivered()) CheckTable();
        }
        if (in_.Error()) {
            result_.status = Status::ReadFailed;
            result_.error = in_.Error();
        }
        return std::move(result_);
    }

private:
    bool FindHeader() {
        return options_.headerEnd == HeaderEnd::BracesClose ? FindHeaderByBraces() : FindHeaderByLine();
    }

    // The header runs up to the "}" that closes its braces: every byte is read once, by the
    // scanner, until it says so.
    bool FindHeaderByBraces() {
        HeaderScanner scanner;
        for (;;) {
            const std::size_t available = in_.Fill(kReadSize);
            if (available == 0) {
                result_.status = in_.Total() == 0  ? Status::EmptyFile
                                 : scanner.Opened() ? Status::HeaderUnclosed
                                                    : Status::HeaderNotFound;
                return false;
            }
            const char* const bytes = reinterpret_cast<const char*>(in_.Data());
            std::size_t taken = 0;
            bool ended = false;
            while (taken < available && !ended) ended = scanner.Take(bytes[taken++]);
            if (!TakeHeader(taken)) return false;
            if (ended) {
                result_.statements = HeaderStatements(scanner.HandOverStatements());
                return CheckHeader();
            }
        }
    }

    // The header runs up to a line feed and "}" that at least one more byte follows; a file
    // that ends right after such a "}" is told apart, its header read, for what it says.
    bool FindHeaderByLine() {
        std::string& header = result_.header;
        for (;;) {
            const std::size_t available = in_.Fill(kReadSize);
            const unsigned char* const bytes = in_.Data();
            // Up to here a terminator has a byte after it.
            const std::size_t candidates = available >= 3 ? available - 2 : 0;
            if (const std::size_t end = EndOfFirstLineStartingWithBrace(bytes, candidates)) {
                return TakeHeader(end) && CheckHeader();
            }
            if (in_.Ended()) {
                // The one place left where a terminator could start ends it with the file.
                if (available >= 2 && EndOfFirstLineStartingWithBrace(bytes, available - 1) == available) {
                    if (TakeHeader(available)) {
                        result_.headerEndsFile = true;
                        result_.status = AnnounceHeader() ? Status::HeaderEndsFile : Status::NotVbf;
                    }
                    return false;
                }
                result_.status = in_.Total() == 0                                    ? Status::EmptyFile
                                 : header.size() + available > options_.longestHeader ? Status::HeaderTooLong
                                                                                      : Status::HeaderNotFound;
                return false;
            }
            if (header.size() + candidates > options_.longestHeader) {
                result_.status = Status::HeaderTooLong;
                return false;
            }
            header.append(reinterpret_cast<const char*>(bytes), candidates);
            in_.Consume(candidates);
        }
    }

    // The next `length` bytes at hand end the header; false when it grows too long by them.
    bool TakeHeader(std::size_t length) {
        if (result_.header.size() + length > options_.longestHeader) {
            result_.status = Status::HeaderTooLong;
            return false;
        }
        result_.header.append(reinterpret_cast<const char*>(in_.Data()), length);
        in_.Consume(length);
        return true;
    }

    // Tells the handler what the header says; whether it is a VBF header. The braces' rule
    // read the statements while it looked for the header's end; the line's rule reads them here.
    bool AnnounceHeader() {
        const std::string& header = result_.header;
        if (options_.headerEnd == HeaderEnd::FirstLineStartingWithBrace) {
            result_.statements = HeaderStatements(ReadStatements(header));
        }
        if (!HeaderHasSignature(reinterpret_cast<const unsigned char*>(header.data()), header.size())) {
            handler_.HeaderEnds(header, result_.statements, nullptr);
            return false;
        }
        if (options_.decodes) result_.format = ReadDataFormat(result_.statements);
        handler_.HeaderEnds(header, result_.statements, &result_.format);
        return true;
    }

    bool CheckHeader() {
        if (!AnnounceHeader()) {
            result_.status = Status::NotVbf;
            return false;
        }
        decoder_ = MakeDecoder(result_.format.compression, *this, options_.decoderMemoryLimit);
        if (options_.verifiesTable) statements_ = ReadVerificationStatements(result_.statements);
        if (statements_) {
            hasher_.emplace();
            in_.LendOut([this] { return hasher_->Mark(); }, [this](std::size_t mark) { hasher_->SettleUpTo(mark); },
                        [this](unsigned char* buffer, std::size_t length) { hasher_->Touch(buffer, length); });
        }
        if (options_.checksums) in_.StartChecksum();
        return true;
    }

    // Each block in file order, as long as the file holds its data; false at one it cuts, or
    // that the handler refused.
    bool ReadBlocks() {
        while (in_.Fill(kBlockFieldsSize + 1) > kBlockFieldsSize) {
            const unsigned char* const fields = in_.Data();
            const BlockInFile block{result_.blocks, ReadBE32(fields), ReadBE32(fields + 4), in_.Offset()};
            in_.Consume(kBlockFieldsSize);
            const std::uint64_t present = PassData(block);
            if (result_.status != Status::Ok) return false;
            if (present < block.length) {
                result_.status = Status::BlockPastEnd;
                result_.cutBlock = CutBlock{block.address, block.length, present};
                return false;
            }
            if (!CheckTrailer(block)) return false;
            ++result_.blocks;
        }
        result_.trailingBytes = in_.AtHand();
        return true;
    }

    bool Delivering() const { return result_.format.status == Status::Ok && result_.decodeStatus == Status::Ok; }

    // Hands the block's data on as it passes, stored or decoded; how much of its stored data
    // the file holds, `length` when it holds all of it.
    std::uint64_t PassData(const BlockInFile& block) {
        const std::uint32_t length = block.length;
        block_ = &block;
        handedOn_ = 0;
        delivering_ = Delivering();
        if (delivering_) {
            handler_.BlockStarts(block);
            if (decoder_) decoder_->Start();
            keepingTable_ = statements_ && !tableBlock_ && statements_->address == block.address;
        }
        checked_ = true;
        crc16_ = 0xFFFF;
        for (std::uint64_t position = 0; position < length;) {
            // The length first: it ends the question at once for every small block.
            if (delivering_ && !decoder_ && length - position >= kCopyUnreadMinimum) {
                position += CopiedUnread(block, length - position);
                if (position == length) break;
            }
            const std::size_t available = in_.Fill(1);
            if (available == 0) return position;
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(available, length - position));
            if (delivering_) {
                const Status status =
                    decoder_ ? decoder_->Feed(in_.Data(), piece) : HandOn(in_.Data(), piece, /*dataStays=*/true);
                if (status != Status::Ok && !Stopped(block, status)) return position;
            }
            in_.Consume(piece);
            position += piece;
        }
        if (delivering_ && decoder_) {
            if (const Status status = decoder_->Finish(); status != Status::Ok) Stopped(block, status);
        }
        return length;
    }

    // The decoding of `block` or the handler stopped with `status`; whether the reading goes
    // on: after a decoder's refusal the file is walked on, undecoded.
    bool Stopped(const BlockInFile& block, Status status) {
        delivering_ = false;
        if (result_.status != Status::Ok) return false;  // the handler refused the file
        result_.decodeStatus = status;
        result_.failedBlock = block.index;
        if (status == Status::DecoderNeedsMoreMemory) {
            result_.decoderMemory = decoder_->MemoryNeeded();
            result_.decoderMemoryLimit = options_.decoderMemoryLimit;
        }
        return true;
    }

    // Decoded data, counted against the limit, handed on.
    Status Decoded(const unsigned char* data, std::size_t length) override {
        if (length > options_.decodedLimit - decodedSoFar_) {
            return Status::DecodedTooLarge;
        }
        decodedSoFar_ += length;
        return HandOn(data, length, /*dataStays=*/false);
    }

    // The block's next data through the CRC and the hash and on to the handler, which may
    // refuse the file. Data that stays where it is until the reading buffer is refilled
    // (`dataStays`: not a decoder's, which it overwrites next) is left to the hash beyond this.
    Status HandOn(const unsigned char* data, std::size_t length, bool dataStays) {
        if (statements_) Hash(data, length);
        if (options_.checksums) crc16_ = Crc16CcittFalse(data, length, crc16_);
        const Status status = handler_.Data(*block_, handedOn_, data, length);
        handedOn_ += length;
        if (statements_ && !dataStays) hasher_->SettleUpTo(hasher_->Mark());
        if (status != Status::Ok) result_.status = status;
        return status;
    }

    // The rest of a stored block, when nothing is at hand of it, offered to the handler to copy;
    // how much of it the handler copied. A file that ends early is copied up to its end, and
    // the reading that follows finds where.
    std::uint64_t CopiedUnread(const BlockInFile& block, std::uint64_t rest) {
        const std::uint64_t at = in_.Offset();
        if (!in_.File() || in_.AtHand() != 0 || at + rest > options_.copyUnreadWithin) {
            return 0;
        }
        const std::uint64_t copied = handler_.CopyUnread(block, handedOn_, in_.File(), at, rest);
        if (copied > 0) {
            in_.SkipUnread(copied);
            handedOn_ += copied;
            checked_ = false;
            result_.verificationUnchecked = statements_.has_value();
        }
        return copied;
    }

    // Reads the block's trailer and hands the block's end on; false when the handler refused
    // the block.
    bool CheckTrailer(const BlockInFile& block) {
        const std::size_t trailerLength = std::min<std::size_t>(in_.Fill(kTrailerSize), kTrailerSize);
        const unsigned char* const trailer = in_.Data();
        const std::uint16_t stored =
            trailerLength == kTrailerSize ? static_cast<std::uint16_t>(trailer[0] << 8 | trailer[1]) : 0;
        in_.Consume(trailerLength);
        if (!delivering_) return true;
        const TrailerCheck check{block.index, block.address, trailerLength, stored, crc16_};
        if (const Status refusal = handler_.BlockEnds(block, check); refusal != Status::Ok) {
            result_.status = refusal;
            return false;
        }
        if (statements_) Digest(block);
        // Data copied unread has no CRC to compare; a trailer cut off is still told.
        const bool checked = checked_ && options_.checksums;
        if ((checked && check.Fails()) || !check.Whole()) result_.trailerProblems.push_back(check);
        return true;
    }

    // The block's data into its digest, and the table's bytes kept as they pass.
    void Hash(const unsigned char* data, std::size_t length) {
        hasher_->Update(data, length);
        if (keepingTable_) {
            const std::size_t wanted = std::min<std::size_t>(statements_->length.value_or(0), kLongestTable);
            table_.insert(table_.end(), data, data + std::min(length, wanted - std::min(wanted, table_.size())));
        }
    }

    // The block's digest; from the hashing thread, once it settles.
    void Digest(const BlockInFile& block) {
        hasher_->Finish();
        digests_.push_back({block.index, block.address, handedOn_, {}});
        if (keepingTable_) tableBlock_ = block.index;
        keepingTable_ = false;
    }

    void CheckTable() {
        hasher_->SettleUpTo(hasher_->Mark());
        for (std::size_t i = 0; i < digests_.size(); ++i) digests_[i].digest = hasher_->Digests()[i];
        if (!result_.verificationUnchecked) {
            result_.verification = CheckVerification(*statements_, digests_, tableBlock_, table_);
        }
    }

    void CheckFile() {
        FileChecksumCheck check;
        check.written = result_.statements.First("file_checksum");
        if (check.written) check.stored = ReadHeaderNumber(*check.written);
        if (const auto computed = in_.ChecksumToEnd()) {
            check.computed = *computed;
            result_.fileChecksum = check;
        }
    }

    ReadBuffer in_;
    BlockHandler& handler_;
    const ReadOptions options_;
    ContainerRead result_;
    std::unique_ptr<BlockDecoder> decoder_;  // of the file's compression; none for stored data
    const BlockInFile* block_ = nullptr;     // the block passing
    std::uint64_t handedOn_ = 0;             // of its data, as the handler takes it
    bool delivering_ = false;  // the block's data goes to the handler
    bool checked_ = true;      // and all of it passed through the CRC
    std::uint16_t crc16_ = 0xFFFF;
    std::uint64_t decodedSoFar_ = 0;
    // The verification table's statements, when the reading verifies one and the header has it.
    std::optional<VerificationStatements> statements_;
    std::vector<BlockDigest> digests_;  // of the blocks passed
    // Hashes the blocks' data; after in_, so that it settles before the buffer it reads goes.
    std::optional<BackgroundSha256> hasher_;
    bool keepingTable_ = false;         // the block passing is the table's
    std::optional<std::size_t> tableBlock_;
    std::vector<unsigned char> table_;
};

}  // namespace

std::error_code ContainerSource::Rewind() const { return file_ ? platform::SeekTo(file_, 0) : std::error_code(); }

ContainerRead ReadContainer(const ContainerSource& input, BlockHandler& handler, const ReadOptions& options) {
    return ContainerReader(input, handler, options).Read();
}

}  // namespace vbf
