#pragma once
// The rules of the wizard centre that need no widget: the overall score, the colour band of a
// score, the badge and detail texts of a card and the number of card columns for a width.

#include "wizards/AssistantsRegistre.h"

#include <QtGui/QColor>
#include <vector>

namespace AssistantsHub {

// Score bands: 80 and above, 40 to 79, 0 to 39, and no score.
enum TBandeScore { bsOk, bsAttention, bsFaible, bsInfo };
TBandeScore BandeScore(int32_t AScore);
// The status colour of a band (progress bars); invalid for bsInfo.
QColor CouleurBande(TBandeScore ABande);

// The average of the scores that are 0 or more, half-even; -1 when none is. AEvalues: how many.
int32_t ScoreGlobal(const std::vector<TAssistantEtat> &AEtats, int &AEvalues);

// The badge of a card: the score and the level (a default word by band), or the level alone
// ("Guide interactif" when empty) for a row without score.
QString TexteBadge(const TAssistantEtat &AEtat);
// The detail line: the summary trimmed; for a scored row only what follows its first em dash,
// each ", " shown as a spaced bullet.
QString LigneDetail(const TAssistantEtat &AEtat);

// Cards per row: 1 below 920 pixels at 100 % (scaled by ANumerateur / ADenominateur), else 2.
int NombreColonnes(int ALargeur, int ANumerateur = 1, int ADenominateur = 1);

} // namespace AssistantsHub
