// Writing and reading the transcript's text form.
#include "board/rules/transcript.h"

namespace bp::rules {
namespace {

constexpr char kVersionEnd = ':';
// Nine digits give at most 999999999, which fits a 32-bit int, so the sum in the reader's
// constructor cannot overflow.
constexpr int kMaxVersionDigits = 9;

}  // namespace

std::string transcriptHeader(int rulesVersion) { return std::to_string(rulesVersion) + kVersionEnd; }

// Keeps a view and copies nothing, so the caller's text must outlive the reader. On any problem
// events_ stays empty and next() returns nothing.
TranscriptReader::TranscriptReader(std::string_view text) {
    if (text.size() > kMaxTranscriptChars) {
        problem_ = TranscriptProblem::TooLong;
        return;
    }
    const std::size_t colon = text.find(kVersionEnd);
    const std::string_view digits = text.substr(0, colon);
    // A leading zero is refused, so "01:" and "0:" are malformed and each version has one
    // spelling. Without a colon, `digits` is the whole text, but the first test already fails.
    const bool wellFormed = colon != std::string_view::npos && !digits.empty() &&
                            digits.size() <= kMaxVersionDigits && digits.front() != '0' &&
                            digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!wellFormed) {
        problem_ = TranscriptProblem::NoVersion;
        return;
    }
    for (const char c : digits) version_ = version_ * 10 + (c - '0');
    // version_ is filled in before this test, so rulesVersion() can name the refused version.
    if (version_ != kRulesVersion) {
        problem_ = TranscriptProblem::UnknownVersion;
        return;
    }
    events_ = text.substr(colon + 1);
}

std::optional<TranscriptStep> TranscriptReader::next() {
    using namespace transcript_letters;
    if (problem_ != TranscriptProblem::None) return std::nullopt;
    if (pendingImplied_ > 0) {
        --pendingImplied_;
        return TranscriptStep{pendingImplied_ == 1 ? Event::moveStart() : Event::moveFinish(), true};
    }
    if (cursor_ >= events_.size()) return std::nullopt;
    position_ = cursor_;
    const char c = events_[cursor_++];
    const bool first = position_ == 0;
    if ((c == kStart || c == kLargerStart) != first) {
        problem_ = TranscriptProblem::StartMisplaced;
        return std::nullopt;
    }
    switch (c) {
        case kStart: return TranscriptStep{Event::start(false)};
        case kLargerStart: return TranscriptStep{Event::start(true)};
        case kFlickRight: return TranscriptStep{Event::flickTo(Swipe::Up)};
        case kFlickLeft: return TranscriptStep{Event::flickTo(Swipe::Down)};
        case kWholeRight:
        case kWholeLeft:
            pendingImplied_ = 2;
            return TranscriptStep{Event::flickTo(c == kWholeRight ? Swipe::Up : Swipe::Down)};
        case kMoveStart: return TranscriptStep{Event::moveStart()};
        case kMoveFinish: return TranscriptStep{Event::moveFinish()};
        case kGrowth: return TranscriptStep{Event::growth()};
        default:
            problem_ = TranscriptProblem::UnknownEvent;
            return std::nullopt;
    }
}

const char* describe(TranscriptProblem problem) {
    switch (problem) {
        case TranscriptProblem::None: return "well formed";
        // The number is written out here, so it has to change together with kMaxTranscriptChars.
        case TranscriptProblem::TooLong: return "longer than 16000 characters";
        case TranscriptProblem::NoVersion: return "does not begin with a rules version and a colon";
        case TranscriptProblem::UnknownVersion: return "rules version unknown to this server";
        case TranscriptProblem::UnknownEvent: return "unknown event character";
        case TranscriptProblem::StartMisplaced: return "the start must be the first event, and only there";
    }
    // Reached only by a value outside the enum, since each named problem returns above.
    return "unknown";
}

}  // namespace bp::rules
