<?php
// The macros a Zabbix frontend's own parsers find in texts: for the import
// cases, which hand it the texts a real server stored.
//
//   php macro_parsers.php FRONTEND-ROOT < texts
//
// FRONTEND-ROOT is the unpacked frontend (.../usr/share/zabbix). Each line of
// standard input is one text as a JSON string; each line of output is the
// macros found in it, joined by a space, or empty when none. Every parser of
// a macro form the frontend has is tried at every byte: user macros {$...},
// discovery macros {#...}, expression macros {?...}, built-in macros {NAME}
// and {NAME1}, and the macro functions of each ({{...}.func()}).
$root = $argv[1];
require $root.'/include/defines.inc.php';
$classes = [];
foreach (new RecursiveIteratorIterator(new RecursiveDirectoryIterator($root.'/include/classes')) as $f) {
  if (substr($f->getFilename(), -4) === '.php') $classes[substr($f->getFilename(), 0, -4)] = $f->getPathname();
}
spl_autoload_register(function ($c) use ($classes) {
  if (isset($classes[$c])) require_once $classes[$c];
});
// The parsers' error texts are translated; the frontend's gettext wrapper is
// not loaded here.
function _s($s) { return $s; }
$builtin = ['macros' => true, 'ref_type' => CMacroParser::REFERENCE_NUMERIC];
$parsers = [new CUserMacroParser(), new CLLDMacroParser(), new CExpressionMacroParser(),
            new CMacroParser($builtin), new CMacroFunctionParser($builtin),
            new CLLDMacroFunctionParser(), new CExpressionMacroFunctionParser()];
if (class_exists('CUserMacroFunctionParser')) $parsers[] = new CUserMacroFunctionParser();
while (($line = fgets(STDIN)) !== false) {
  $text = json_decode($line);
  $found = [];
  for ($p = 0; $p < strlen($text); $p++) {
    foreach ($parsers as $parser) {
      if ($parser->parse($text, $p) != CParser::PARSE_FAIL) $found[] = $parser->getMatch();
    }
  }
  echo implode(' ', $found), "\n";
}
