// Gives the pages the colours of the program's current look, written in theme.js by the program.
(function () {
  var t = window.VL7_THEME;
  if (!t || !t.defaut) return;
  var s = document.documentElement.style;
  s.setProperty("--fond", t.defaut.fond);
  s.setProperty("--surface", t.defaut.surface);
  s.setProperty("--texte", t.defaut.texte);
  s.setProperty("--accent", t.defaut.accent);
  s.setProperty("--entete", t.defaut.entete);
})();
