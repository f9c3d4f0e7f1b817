#pragma once

namespace radon {

// The language a report is written in: its words, and the form of its dates
// (English 2026-03-02 07:40, German 02.03.2026 07:40). The numbers keep the
// sheet's decimal separator in either.
enum class ReportLanguage { English, German };

}  // namespace radon
