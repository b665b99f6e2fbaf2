/*
 * Turns the audit results of the registry into what the wizard centre displays, by pure functions
 * that keep no state. BandeScore sets the thresholds, and the colour and the badge both follow its
 * bands.
 */
#include "wizards/AssistantsHubRegles.h"

namespace AssistantsHub {

TBandeScore BandeScore(int32_t AScore) {
    if (AScore < 0)
        return bsInfo;
    if (AScore >= 80)
        return bsOk;
    return AScore >= 40 ? bsAttention : bsFaible;
}

QColor CouleurBande(TBandeScore ABande) {
    switch (ABande) {
    case bsOk:
        return QColor(0x2E, 0xA3, 0x47);
    case bsAttention:
        return QColor(0xE6, 0x8F, 0x17);
    case bsFaible:
        return QColor(0xD9, 0x4A, 0x45);
    case bsInfo:
        break;
    }
    return QColor();
}

// Rows without a score count neither in the sum nor in the divisor: 80, 45 and -1 give 125 over 2,
// a tie at 62.5 that goes to the even 62.
int32_t ScoreGlobal(const std::vector<TAssistantEtat> &AEtats, int &AEvalues) {
    int64_t somme = 0;
    AEvalues = 0;
    for (const TAssistantEtat &e : AEtats)
        if (e.Score >= 0) {
            somme += e.Score;
            ++AEvalues;
        }
    return AEvalues > 0 ? DiviserArrondiPair(somme, AEvalues) : -1;
}

QString TexteBadge(const TAssistantEtat &AEtat) {
    const TBandeScore bande = BandeScore(AEtat.Score);
    if (bande == bsInfo)
        return AEtat.Niveau.isEmpty() ? QString::fromUtf8("Guide interactif") : AEtat.Niveau;
    QString niveau = AEtat.Niveau;
    if (niveau.isEmpty())
        niveau = bande == bsOk          ? QStringLiteral("Complet")
                 : bande == bsAttention ? QStringLiteral("Partiel")
                                        : QString::fromUtf8("À configurer");
    return QString::fromUtf8("%1 %  •  %2").arg(AEtat.Score).arg(niveau);
}

QString LigneDetail(const TAssistantEtat &AEtat) {
    QString t = AEtat.Resume.trimmed();
    if (AEtat.Score < 0)
        return t;
    // "Score : 85 / 100 (Complet) — 3 doc. vente, 2 doc. achat" keeps the two counters, since the
    // badge already shows what precedes the dash.
    const qsizetype tiret = t.indexOf(QChar(0x2014));
    if (tiret >= 0)
        t = t.mid(tiret + 1).trimmed();
    return t.replace(QStringLiteral(", "), QString::fromUtf8("   •   "));
}

int NombreColonnes(int ALargeur, int ANumerateur, int ADenominateur) {
    // At 150 % (3 / 2) the limit is 1380: a width of 1379 gives one column, 1380 gives two.
    const int limite = ADenominateur > 0 ? int(int64_t(920) * ANumerateur / ADenominateur) : 920;
    return ALargeur < limite ? 1 : 2;
}

} // namespace AssistantsHub
