/*
 * Converts amounts between text and a 64-bit count of ten-thousandths, using integers throughout.
 * AnalyserNombreMontant splits a text into digits and a power of ten, and TryLire scales, rounds
 * and signs them. The other readers prepare the text, call TryLire and differ in how they report a
 * failure. Texte goes the other way and rounds to the cent.
 */
#include "accounting/ComptaMontant.h"

#include "platform/Exception.h"

namespace {

// Decimal digits and their power of ten: the value is Chiffres x 10^Exposant.
struct TNombreDecimal {
    // The point is not kept: "12.50" gives Chiffres "1250" and Exposant -2.
    QString Chiffres;
    int Exposant = 0;
    bool Negatif = false;
};

// ANombre is filled along the way, so its content counts only when the result is true.
bool AnalyserNombreMontant(const QString &ATexte, TNombreDecimal &ANombre) {
    const QString t = ATexte.trimmed();
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ANombre.Negatif = t[i++] == u'-';
    bool chiffre = false;
    // isDigit also accepts digits of other scripts; the bound of 128 keeps 0 to 9.
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ANombre.Chiffres += t[i++];
        chiffre = true;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ANombre.Chiffres += t[i++];
            --ANombre.Exposant;
            chiffre = true;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (!chiffre)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool negatif = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            negatif = t[i++] == u'-';
        int exposant = 0;
        bool chiffreExposant = false;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            // Growth stops once the exponent reaches 100000, which keeps it within an int while
            // the remaining digits are still consumed.
            if (exposant < 100000)
                exposant = exposant * 10 + t[i].digitValue();
            ++i;
            chiffreExposant = true;
        }
        if (!chiffreExposant)
            return false;
        ANombre.Exposant += negatif ? -exposant : exposant;
    }
    return i == n;
}

bool AutreQueZeroMontant(QStringView AChiffres) {
    for (QChar c : AChiffres)
        if (c != u'0')
            return true;
    return false;
}

} // namespace

// On false AMontant keeps its previous value.
bool TMontant::TryLire(const QString &ATexte, TMontant &AMontant) {
    if (ATexte.trimmed().isEmpty()) {
        AMontant = TMontant();
        return true;
    }
    TNombreDecimal nombre;
    if (!AnalyserNombreMontant(ATexte, nombre))
        return false;
    // Ten-thousandths: the digits shifted by four places, those beyond rounded half-even.
    const int decalage = nombre.Exposant + 4;
    QString entiers = nombre.Chiffres;
    QString restes;
    if (decalage >= 0) {
        if (decalage > 30) { // beyond any 64-bit count unless every digit is zero
            if (AutreQueZeroMontant(entiers))
                return false;
            AMontant = TMontant();
            return true;
        }
        entiers += QString(decalage, u'0');
    } else {
        const int garder = int(entiers.size()) + decalage;
        if (garder <= 0) {
            // The zeros restore the distance from the rounding position: "5e-6" leaves "05", which
            // rounds to 0, where a bare "5" would look like a half.
            restes = QString(-garder, u'0') + entiers;
            entiers.clear();
        } else {
            restes = entiers.mid(garder);
            entiers.truncate(garder);
        }
    }
    uint64_t unites = 0;
    for (QChar c : entiers) {
        const uint64_t d = uint64_t(c.digitValue());
        // Tested before the multiplication, because an unsigned overflow would wrap silently.
        if (unites > (UINT64_MAX - d) / 10)
            return false;
        unites = unites * 10 + d;
    }
    if (!restes.isEmpty()) {
        const int premier = restes[0].digitValue();
        const bool auDela = AutreQueZeroMontant(QStringView(restes).mid(1));
        // A tie goes to the even neighbour: "0.00005" gives 0 units and "0.00015" gives 2.
        if (premier > 5 || (premier == 5 && (auDela || (unites & 1))))
            ++unites;
    }
    // The negative range holds one unit more than the positive one.
    const uint64_t limite = nombre.Negatif ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (unites > limite)
        return false;
    AMontant.FUnites = nombre.Negatif ? int64_t(0 - unites) : int64_t(unites);
    return true;
}

TMontant TMontant::Lire(const QString &ATexte) {
    TMontant m;
    if (!TryLire(ATexte, m))
        throw EConvertError(
            QStringLiteral("« %1 » n'est pas une valeur en virgule flottante correcte").arg(ATexte));
    return m;
}

bool TMontant::TryLireSaisie(const QString &ATexte, TMontant &AMontant) {
    QString t;
    t.reserve(ATexte.size());
    // "1.234,50" becomes "1.234.50" here, and TryLire refuses the second point.
    for (const QChar c : ATexte)
        if (!c.isSpace())
            t += c == u',' ? QChar(u'.') : c;
    if (TryLire(t, AMontant))
        return true;
    AMontant = TMontant();
    return false;
}

TMontant TMontant::LireSaisie(const QString &ATexte) {
    TMontant m;
    TryLireSaisie(ATexte, m);
    return m;
}

TMontant TMontant::LireSaisieStricte(const QString &ATexte) {
    TMontant m;
    QString t = ATexte.trimmed();
    t.replace(u',', u'.');
    return TryLire(t, m) ? m : TMontant();
}

QString TMontant::Texte() const {
    const bool negatif = FUnites < 0;
    // Negating as unsigned also handles INT64_MIN, whose opposite does not fit in int64_t.
    const uint64_t valeur = negatif ? 0 - uint64_t(FUnites) : uint64_t(FUnites);
    uint64_t centimes = valeur / 100;
    const uint64_t reste = valeur % 100;
    // 10050 units give "1.00" and 10150 give "1.02".
    if (reste > 50 || (reste == 50 && (centimes & 1)))
        ++centimes;
    QString texte = QString::number(centimes / 100) + u'.' +
                    QStringLiteral("%1").arg(qulonglong(centimes % 100), 2, 10, QLatin1Char('0'));
    // The sign is decided after rounding, so -40 units give "0.00".
    if (negatif && centimes != 0)
        texte.prepend(u'-');
    return texte;
}
