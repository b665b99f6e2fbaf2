#pragma once
// TMontant: an accounting amount as the accounting functions exchange it, a fixed-point value
// of four decimal places held as a 64-bit count of ten-thousandths. Sums are exact (integer
// arithmetic, never a floating rounding); the text form is the invariant "0.00" (point,
// no thousands separator), rounded half-even to the cent.

#include <QtCore/QString>
#include <cstdint>

class TMontant {
public:
    constexpr TMontant() = default;
    // From a count of ten-thousandths.
    static constexpr TMontant DepuisUnites(int64_t AUnites) {
        TMontant m;
        m.FUnites = AUnites;
        return m;
    }
    // Reads an invariant number text (blanks around it ignored, one optional sign, a point as
    // decimal separator, an optional exponent), rounded half-even to four decimals. An empty
    // text reads as zero; any other text that is not a number, or out of range, raises
    // EConvertError.
    static TMontant Lire(const QString &ATexte);
    static bool TryLire(const QString &ATexte, TMontant &AMontant);
    // An amount typed by the user in an input box: every blank removed (between groups of digits
    // too), a comma read as the decimal point, then read as above; a text that still does not
    // read gives 0 ("1 500,75" is 1500.75, "1.234,50" is 0).
    static TMontant LireSaisie(const QString &ATexte);
    // The same, false when the text does not read (AMontant then 0).
    static bool TryLireSaisie(const QString &ATexte, TMontant &AMontant);
    // An amount typed in a one-line prompt that reads blanks strictly: trimmed, every "," taken
    // for the decimal point, then read as Lire reads; a text that does not read is zero. Blanks
    // inside are kept, so a grouped "1 234" does not read (zero).
    static TMontant LireSaisieStricte(const QString &ATexte);

    constexpr int64_t Unites() const { return FUnites; }
    double EnDouble() const { return double(FUnites) / 10000.0; }
    // "0.00": half-even to the cent, never "-0.00".
    QString Texte() const;
    constexpr bool EstNul() const { return FUnites == 0; }

    constexpr TMontant operator-() const { return DepuisUnites(-FUnites); }
    constexpr TMontant &operator+=(TMontant b) {
        FUnites += b.FUnites;
        return *this;
    }
    constexpr TMontant &operator-=(TMontant b) {
        FUnites -= b.FUnites;
        return *this;
    }
    friend constexpr TMontant operator+(TMontant a, TMontant b) { return a += b; }
    friend constexpr TMontant operator-(TMontant a, TMontant b) { return a -= b; }
    friend constexpr bool operator==(TMontant a, TMontant b) { return a.FUnites == b.FUnites; }
    friend constexpr auto operator<=>(TMontant a, TMontant b) { return a.FUnites <=> b.FUnites; }

private:
    int64_t FUnites = 0;
};
