#pragma once

// Every word and sentence the report writes, in one table addressed by name:
// a second language is a second column of ReportWordTable, and nothing
// else of the report changes (every row has its German beside its English). The words are plain
// text (only NotDetected holds a character HTML marks, and is escaped where it is written); a
// sentence takes its values at "{1}", "{2}", ... (Filled), so that a
// language may order them its own way.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "sheets/report_language.h"

namespace radon {

// The detection limit a report requires unless the lab sets one, and where
// the requirement comes from: the parametric value for radon in water
// intended for human consumption.
inline constexpr double DirectiveDetectionLimit = 10;  // Bq/L
inline constexpr char DirectiveDetectionLimitText[] = "10";
inline constexpr char DirectiveDetectionLimitSource[] =
    "Council Directive 2013/51/Euratom, Annex III";

enum class ReportWord : std::size_t {
    // The page's language (its lang attribute), title and heading, and the
    // details under it.
    Language,
    DocumentTitle,  // {1} the sheet's name
    Title,
    SheetLine,           // {1} the sheet's name
    MadeLine,            // {1} the time, {2} the program, {3} its version
    SamplesLine,         // {1} evaluated, {2} failed, {3} the reference level with its unit
    ConcentrationsLine,  // {1} at which time, {2} where the uncertainties come from
    DecayCorrected,
    NoDecayCorrection,
    UncertaintiesNotGiven,
    UncertaintiesFrom,  // {1} the u_ columns
    TimesLine,          // {1} the offset from UTC
    RequiredLimitLine,  // {1} the limit with its unit, {2} its source
    LabRequiredLimitSource,
    DirectiveLimitSource,
    // Who issues the report, for whom, and the lines to sign.
    AccreditationLine,  // {1}
    ReportNumberLine,   // {1}
    ClientLine,         // {1}
    ClientAddressLine,
    ReceivedLine,
    DateOfIssueLine,  // {1}
    SignaturesLabel,
    AnalysedBy,
    ApprovedBy,
    DraftMark,
    // The foot of each printed page.
    PageFootNumber,  // {1} the report's number, before PageFootPages
    PageFootPages,   // {1} this page, {2} the pages
    // The results table: its heading, its columns and their words.
    ResultsHeading,
    AtSampling,
    AtAnalysis,
    AtSamplingMarked,
    SampleHeading,
    SampledAtHeading,
    AnalysedAtHeading,
    AtAnalysisHeading,
    ResultHeading,  // {1} AtSampling, AtAnalysis or AtSamplingMarked
    PicocuriesHeading,
    StandingHeading,  // {1} the reference level
    LimitsHeading,
    LocationHeading,
    InputsHeading,
    InputsWithBackgroundHeading,
    DetailsHeading,
    NotDetected,  // {1} the detection limit, rounded up
    NotDetectedNoLimit,
    BestEstimateResult,  // {1} ŷ ± U(ŷ), {2} and {3} the coverage interval's ends
    AboveRequiredLimit,
    Above,
    Below,
    NotDistinguishable,
    QualityControlLine,
    // The chart.
    ChartHeading,
    AboveTheLevel,
    BelowTheLevel,
    ChartKey,
    LogarithmicKey,
    ChartTitle,  // {1} first sample, {2} last, {3} the reference level
    ChartUnit,
    ChartUnitLogarithmic,
    ChartLeftOut,  // {1} the samples
    // The rows that failed.
    FailedHeading,
    FailedRow,  // {1} the line, {2} the sample, {3} the message
    WarningsHeading,
    WarningRow,   // {1} the line, {2} the sample, {3} its warnings
    WarningMark,  // the sample's mark in the results table
    RemarksHeading,
    ItemsTestedStatement,
    // The footnote.
    FootnoteHeading,
    MethodNote,
    MethodReference,
    ModelNote,  // {1} litres per m³, {2}..{4} the coefficient's constants, {5} T½, {6} Bq per pCi
    ConfigurationsNote,
    UncertaintyNote,
    LimitsNote,  // {1} litres per m³, {2} the required limit
    BestEstimateNote,
    BackgroundNote,  // {1} litres per m³
    InputFilesHeading,
    InputFileLine,
    EndOfReport,
    Count
};

struct ReportWordRow {
    ReportWord name;
    std::string_view english, german;
};

// The table, one row a word, in the order of ReportWord (checked below).
inline constexpr ReportWordRow ReportWordTable[] = {
    {ReportWord::Language, "en", "de"},
    {ReportWord::DocumentTitle, "Radon in water: {1}", "Radon in Wasser: {1}"},
    {ReportWord::Title, "Radon in water: sample results", "Prüfbericht: Radon in Wasser"},
    {ReportWord::SheetLine, "Sheet: {1}", "Probenblatt: {1}"},
    {ReportWord::MadeLine, "Made: {1} by {2} {3}", "Erstellt: {1} mit {2} {3}"},
    {ReportWord::SamplesLine, "Samples: {1} evaluated, {2} failed. Reference level: {3}.",
     "Proben: {1} ausgewertet, {2} fehlgeschlagen. Referenzwert: {3}."},
    {ReportWord::ConcentrationsLine, "Concentrations {1}; uncertainties {2}.",
     "Aktivitätskonzentrationen {1}; Unsicherheiten {2}."},
    {ReportWord::DecayCorrected, "decay-corrected to the time of sampling",
     "zerfallskorrigiert auf den Zeitpunkt der Probenahme"},
    {ReportWord::NoDecayCorrection, "at the time of analysis (no decay correction)",
     "zum Zeitpunkt der Analyse (ohne Zerfallskorrektur)"},
    {ReportWord::UncertaintiesNotGiven, "not given", "nicht angegeben"},
    {ReportWord::UncertaintiesFrom, "from {1}", "aus {1}"},
    {ReportWord::TimesLine, "Times in {1}.", "Zeitangaben in {1}."},
    {ReportWord::RequiredLimitLine, "Required detection limit: {1} ({2}).",
     "Geforderte Nachweisgrenze: {1} ({2})."},
    {ReportWord::LabRequiredLimitSource, "as the lab requires", "Vorgabe des Labors"},
    {ReportWord::DirectiveLimitSource, DirectiveDetectionLimitSource,
     "Richtlinie 2013/51/Euratom des Rates, Anhang III"},
    {ReportWord::AccreditationLine, "Accreditation: {1}", "Akkreditierung: {1}"},
    {ReportWord::ReportNumberLine, "Report number: {1}", "Prüfberichtsnummer: {1}"},
    {ReportWord::ClientLine, "Client: {1}", "Auftraggeber: {1}"},
    {ReportWord::ClientAddressLine, "Client's address: {1}", "Anschrift des Auftraggebers: {1}"},
    {ReportWord::ReceivedLine, "Samples received: {1}", "Probeneingang: {1}"},
    {ReportWord::DateOfIssueLine, "Date of issue: {1}", "Ausstellungsdatum: {1}"},
    {ReportWord::SignaturesLabel, "Signatures", "Unterschriften"},
    {ReportWord::AnalysedBy, "Analysed by (name, date, signature)",
     "Analyse durchgeführt von (Name, Datum, Unterschrift)"},
    {ReportWord::ApprovedBy, "Approved by (name, date, signature)",
     "Freigegeben von (Name, Datum, Unterschrift)"},
    {ReportWord::DraftMark, "DRAFT – not for issue", "ENTWURF – nicht zur Ausgabe"},
    {ReportWord::PageFootNumber, "Report {1} · ", "Prüfbericht {1} · "},
    {ReportWord::PageFootPages, "page {1} of {2}", "Seite {1} von {2}"},
    {ReportWord::ResultsHeading, "Results", "Ergebnisse"},
    {ReportWord::AtSampling, "at sampling", "zur Probenahme"},
    {ReportWord::AtAnalysis, "at analysis", "zur Analyse"},
    {ReportWord::AtSamplingMarked, "at sampling (*: at analysis)",
     "zur Probenahme (*: zur Analyse)"},
    {ReportWord::SampleHeading, "Sample", "Probe"},
    {ReportWord::SampledAtHeading, "Sampled at", "Probenahme"},
    {ReportWord::AnalysedAtHeading, "Analysed at", "Analyse"},
    {ReportWord::AtAnalysisHeading, "Concentration at analysis (Bq/L)",
     "Aktivitätskonzentration zur Analyse (Bq/L)"},
    {ReportWord::ResultHeading, "Concentration {1} ± U (k = 2), Bq/L",
     "Aktivitätskonzentration {1} ± U (k = 2), Bq/L"},
    {ReportWord::PicocuriesHeading, "pCi/L", "pCi/L"},
    {ReportWord::StandingHeading, "Against {1} Bq/L", "Vergleich mit {1} Bq/L"},
    {ReportWord::LimitsHeading, "DT / DL, Bq/L", "EG / NG, Bq/L"},
    {ReportWord::LocationHeading, "Location", "Entnahmestelle"},
    {ReportWord::InputsHeading, "Inputs: Vw, Va (ml), c, T (°C), Ca ± u (Bq/m³)",
     "Eingangsgrößen: Vw, Va (ml), c, T (°C), Ca ± u (Bq/m³)"},
    {ReportWord::InputsWithBackgroundHeading,
     "Inputs: Vw, Va (ml), c, T (°C), Ca ± u, C0 ± u (Bq/m³)",
     "Eingangsgrößen: Vw, Va (ml), c, T (°C), Ca ± u, C0 ± u (Bq/m³)"},
    {ReportWord::DetailsHeading, "Details", "Angaben"},
    {ReportWord::NotDetected, "not detected (< {1})", "nicht nachgewiesen (< {1})"},
    {ReportWord::NotDetectedNoLimit, "not detected", "nicht nachgewiesen"},
    {ReportWord::BestEstimateResult, "{1} (best estimate; 95 % coverage interval {2} to {3})",
     "{1} (bester Schätzwert; 95-%-Überdeckungsintervall {2} bis {3})"},
    {ReportWord::AboveRequiredLimit, "above the required detection limit",
     "über der geforderten Nachweisgrenze"},
    {ReportWord::Above, "above", "darüber"},
    {ReportWord::Below, "below", "darunter"},
    {ReportWord::NotDistinguishable, "not distinguishable", "nicht unterscheidbar"},
    {ReportWord::QualityControlLine,
     "Quality-control samples (blanks, controls) not in this report: {1}.",
     "Qualitätskontrollproben (Blindwerte, Kontrollen), nicht in diesem Bericht: {1}."},
    {ReportWord::ChartHeading, "Chart", "Diagramm"},
    {ReportWord::AboveTheLevel, "above the level", "über dem Referenzwert"},
    {ReportWord::BelowTheLevel, "below the level", "unter dem Referenzwert"},
    {ReportWord::ChartKey, "bars: ± U (k = 2); dashed line: reference level",
     "Balken: ± U (k = 2); gestrichelte Linie: Referenzwert"},
    {ReportWord::LogarithmicKey,
     "; logarithmic scale: the values span more than two decades, zero and below at its left "
     "edge",
     "; logarithmische Skala: die Werte umfassen mehr als zwei Dekaden, null und darunter am "
     "linken Rand"},
    {ReportWord::ChartTitle,
     "Concentration of samples {1} to {2} with ± U (k = 2) against {3} Bq/L",
     "Aktivitätskonzentration der Proben {1} bis {2} mit ± U (k = 2) gegenüber {3} Bq/L"},
    {ReportWord::ChartUnit, "Bq/L", "Bq/L"},
    {ReportWord::ChartUnitLogarithmic, "Bq/L, logarithmic", "Bq/L, logarithmisch"},
    {ReportWord::ChartLeftOut,
     "A chart of {1} samples would fill as many pages as their results: it is left out. Each "
     "sample's result and its standing against the reference level are in the results above.",
     "Ein Diagramm von {1} Proben füllte so viele Seiten wie ihre Ergebnisse: es entfällt. "
     "Ergebnis und Vergleich mit dem Referenzwert jeder Probe stehen in den Ergebnissen oben."},
    {ReportWord::FailedHeading, "Rows that failed", "Fehlgeschlagene Zeilen"},
    {ReportWord::FailedRow, "Line {1}, sample {2}: {3}", "Zeile {1}, Probe {2}: {3}"},
    {ReportWord::WarningsHeading, "Warnings", "Warnungen"},
    {ReportWord::WarningRow, "Line {1}, sample {2}: {3}", "Zeile {1}, Probe {2}: {3}"},
    {ReportWord::WarningMark, "(see warnings)", "(siehe Warnungen)"},
    {ReportWord::RemarksHeading, "Remarks", "Bemerkungen"},
    {ReportWord::ItemsTestedStatement, "The results relate only to the items tested.",
     "Die Ergebnisse beziehen sich ausschließlich auf die untersuchten Proben."},
    {ReportWord::FootnoteHeading, "How the results are calculated", "Berechnung der Ergebnisse"},
    {ReportWord::MethodNote,
     "Method: emanometry, the water sample degassed into a radon monitor's closed air loop, whose "
     "reading gives the water's concentration by the model below.",
     "Verfahren: Emanometrie; die Wasserprobe wird in den geschlossenen Luftkreislauf eines "
     "Radonmonitors entgast, dessen Anzeige nach dem folgenden Modell die Aktivitätskonzentration "
     "des Wassers ergibt."},
    {ReportWord::MethodReference, " Method reference: {1}.", " Prüfverfahren: {1}."},
    {ReportWord::ModelNote,
     "Model: Cw = Ca · F / ({1} · c) with F = k + Va/Vw and the distribution coefficient k = {2} "
     "· e^(−T/{3} °C) + {4} (Ca the monitor's concentration in Bq/m³, Va and Vw the air and "
     "water volumes, c the correction, T the water temperature). Decay to the time of sampling: "
     "Cs = Cw · e^(λ·Δt), λ = ln 2 / T½, T½ = {5} d (radon-222), Δt from sampling to analysis. "
     "1 pCi = {6} Bq.",
     "Modell: Cw = Ca · F / ({1} · c) mit F = k + Va/Vw und dem Verteilungskoeffizienten k = {2} · "
     "e^(−T/{3} °C) + {4} (Ca die Aktivitätskonzentration am Monitor in Bq/m³, Va und Vw das Luft- "
     "und das Wasservolumen, c die Korrektur, T die Wassertemperatur). Zerfall auf den Zeitpunkt "
     "der Probenahme: Cs = Cw · e^(λ·Δt), λ = ln 2 / T½, T½ = {5} d (Radon-222), Δt von der "
     "Probenahme bis zur Analyse. 1 pCi = {6} Bq."},
    {ReportWord::ConfigurationsNote,
     "Volumes and corrections a configuration file supplied are used as the calculator's OPEN "
     "shows them: the volumes in whole millilitres, the correction to two decimals.",
     "Volumina und Korrekturen aus einer Konfigurationsdatei gehen so ein, wie der Rechner sie "
     "beim Öffnen zeigt: die Volumina in ganzen Millilitern, die Korrektur auf zwei "
     "Dezimalstellen."},
    {ReportWord::UncertaintyNote,
     "Uncertainty: first-order propagation for uncorrelated inputs (GUM), standard uncertainties "
     "(k = 1) of the inputs as given in the sheet, a missing one counted as 0; U = 2 · u (k = 2, a "
     "coverage probability of about 95 %), rounded to two significant digits, the result to the "
     "same decimal place. The uncertainties of the times and of the half-life are neglected. A "
     "result is above or below the reference level when the whole interval ± U lies on that side, "
     "otherwise not distinguishable from it.",
     "Messunsicherheit: Fortpflanzung erster Ordnung für unkorrelierte Eingangsgrößen (GUM), "
     "Standardunsicherheiten (k = 1) der Eingangsgrößen wie im Probenblatt angegeben, eine "
     "fehlende als 0 gezählt; erweiterte Messunsicherheit U = 2 · u (k = 2, "
     "Überdeckungswahrscheinlichkeit etwa 95 %), auf zwei signifikante Stellen gerundet, das "
     "Ergebnis auf dieselbe Dezimalstelle. Die Unsicherheiten der Zeitangaben und der "
     "Halbwertszeit bleiben unberücksichtigt. Entscheidungsregel: Ein Ergebnis liegt über oder "
     "unter dem Referenzwert, wenn das ganze Intervall ± U auf dieser Seite liegt, sonst ist es "
     "vom Referenzwert nicht unterscheidbar."},
    {ReportWord::LimitsNote,
     "Characteristic limits (ISO 11929): the decision threshold (DT) and the detection limit (DL) "
     "of the monitor's reading, as the sheet gives them in Bq/m³, become the water's with "
     "w = F · D / ({1} · c) (D = 1 without the times) and u_rel²(w) = u_rel²(F) + u_rel²(c): "
     "DT = DT* · w, DL = DL* · w / (1 − k² · u_rel²(w)), k = 1.645 (α = β = 5 %); where "
     "k · u_rel(w) ≥ 1 there is no DL. A result at or below its DT is no detection: it reads "
     "not detected, below its DL rounded up to two significant digits, without a measured value, "
     "and stands below the reference level where its DL is at or under it, otherwise not "
     "distinguishable from it (without a DL it reads not detected). A DL above the required "
     "{2} Bq/L is marked.",
     "Charakteristische Grenzen (DIN ISO 11929): Die Erkennungsgrenze (EG) und die Nachweisgrenze "
     "(NG) der Anzeige des Monitors, wie das Probenblatt sie in Bq/m³ angibt, werden mit "
     "w = F · D / ({1} · c) (D = 1 ohne Zeitangaben) und u_rel²(w) = u_rel²(F) + u_rel²(c) auf "
     "das Wasser umgerechnet: EG = EG* · w, NG = NG* · w / (1 − k² · u_rel²(w)), k = 1.645 "
     "(α = β = 5 %); wo k · u_rel(w) ≥ 1 ist, gibt es keine NG. Ein Ergebnis bis zu seiner "
     "Erkennungsgrenze ist kein Nachweis: es lautet nicht nachgewiesen, unter seiner auf zwei "
     "signifikante Stellen aufgerundeten NG, ohne Messwert, und liegt unter dem Referenzwert, wo "
     "seine NG ihn nicht übersteigt, sonst ist es von ihm nicht unterscheidbar (ohne NG lautet es "
     "nicht nachgewiesen). Eine Nachweisgrenze über den geforderten {2} Bq/L wird "
     "gekennzeichnet."},
    {ReportWord::BestEstimateNote,
     "Where a detected result y ± U reaches below zero, the report states instead the best "
     "estimate ŷ ± 2 · u(ŷ) of the measurand, which is not negative, and its probabilistically "
     "symmetric coverage interval for γ = 0.05 (ISO 11929-1:2019), from y and its standard "
     "uncertainty u: ω = Φ(y/u), ŷ = y + u · exp(−y²/(2u²)) / (ω · √(2π)), u²(ŷ) = u² − (ŷ − y) · "
     "ŷ, interval from y − u · Φ⁻¹(ω · (1 − γ/2)) to y + u · Φ⁻¹(1 − ω · γ/2); its standing "
     "against the reference level stays that of y ± U.",
     "Wo ein nachgewiesenes Ergebnis y ± U unter null reicht, gibt der Bericht stattdessen den "
     "besten Schätzwert ŷ ± 2 · u(ŷ) der Messgröße, die nicht negativ ist, und ihr "
     "wahrscheinlichkeitssymmetrisches Überdeckungsintervall für γ = 0,05 an (DIN ISO "
     "11929-1:2019), aus y und seiner Standardunsicherheit u: ω = Φ(y/u), ŷ = y + u · "
     "exp(−y²/(2u²)) / (ω · √(2π)), u²(ŷ) = u² − (ŷ − y) · ŷ, Intervall von y − u · Φ⁻¹(ω · "
     "(1 − γ/2)) bis y + u · Φ⁻¹(1 − ω · γ/2); der Vergleich mit dem Referenzwert bleibt der von "
     "y ± U."},
    {ReportWord::BackgroundNote,
     "Empty loop: the model converts the net reading Ca − C0, C0 the monitor's background read "
     "with the loop closed (an empty cell 0), so Cw = (Ca − C0) · F / ({1} · c), with u²(Ca − C0) "
     "= u²(Ca) + u²(C0), a percentage of Ca as displayed, of C0 as given. The concentration at "
     "analysis is the calculator's own, without C0; the result is the net one.",
     "Nulleffekt: Das Modell rechnet die Nettoanzeige Ca − C0 um, C0 der bei geschlossenem "
     "Kreislauf gemessene Nulleffekt des Monitors (eine leere Zelle 0), also Cw = (Ca − C0) · F / "
     "({1} · c), mit u²(Ca − C0) = u²(Ca) + u²(C0), ein Prozentwert von Ca wie angezeigt, von C0 "
     "wie angegeben. Die Konzentration zur Analyse ist die des Rechners, ohne C0; das Ergebnis ist "
     "das Nettoergebnis."},
    {ReportWord::InputFilesHeading, "Input files", "Eingangsdateien"},
    {ReportWord::InputFileLine, "{1}: SHA-256 {2}", "{1}: SHA-256 {2}"},
    {ReportWord::EndOfReport, "End of report", "Ende des Prüfberichts"},
};

constexpr bool ReportWordTableInOrder() {
    if (std::size(ReportWordTable) != static_cast<std::size_t>(ReportWord::Count)) return false;
    for (std::size_t at = 0; at < std::size(ReportWordTable); ++at) {
        if (static_cast<std::size_t>(ReportWordTable[at].name) != at) return false;
    }
    return true;
}
static_assert(ReportWordTableInOrder(), "one row per ReportWord, in its order");

// A word of the report, in English (what the front ends' own tables show)
// or in the report's language.
constexpr std::string_view Words(ReportWord word, ReportLanguage language) {
    const ReportWordRow& row = ReportWordTable[static_cast<std::size_t>(word)];
    return language == ReportLanguage::German ? row.german : row.english;
}
constexpr std::string_view Words(ReportWord word) { return Words(word, ReportLanguage::English); }

// A sentence with its values: each "{n}" (n from 1 to 9) replaced by the
// n-th value, each value as given (HTML where the sentence goes into HTML).
// A "{n}" without a value, or any other text, stays as it is.
//   ("Line {1}, sample {2}", {"3", "W1"}) -> "Line 3, sample W1"
std::string Filled(std::string_view sentence, std::initializer_list<std::string_view> values);
// Filled for the word.
std::string Words(ReportWord word, std::initializer_list<std::string_view> values);
std::string Words(ReportWord word, ReportLanguage language,
                  std::initializer_list<std::string_view> values);

// The language a front end names ("en", "de", any case, spaces around
// ignored), or nothing for any other text.
//   "de" -> German     " EN " -> English     "fr" -> nothing
std::optional<ReportLanguage> ReportLanguageNamed(std::string_view name);

}  // namespace radon
