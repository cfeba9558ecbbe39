#include "analyze/html_assets.hpp"

namespace analyze {

// The page keeps its size and colours in print; the charts are fixed-size SVG.
const std::string_view kPageStyle =
    R"css(:root{color-scheme:light;--ink:#1d2430;--muted:#5b6575;--line:#d7dce3;--accent:#2f6db5;--warn:#b5542f;--bg:#f5f7fa}
*{box-sizing:border-box}
body{margin:0;font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans",Arial,sans-serif;color:var(--ink);background:var(--bg)}
main{max-width:1240px;margin:0 auto;padding:24px 28px 48px}
h1{font-size:26px;margin:0 0 4px}
h2{font-size:20px;margin:36px 0 10px;padding-bottom:4px;border-bottom:2px solid var(--line)}
h3{font-size:16px;margin:22px 0 6px}
p.note,.more{color:var(--muted);margin:6px 0}
dl.source{display:grid;grid-template-columns:max-content 1fr;gap:2px 16px;margin:10px 0}
dl.source dt{color:var(--muted)}
dl.source dd{margin:0}
.tiles{display:grid;grid-template-columns:repeat(auto-fill,minmax(150px,1fr));gap:10px}
.tile{background:#fff;border:1px solid var(--line);border-radius:8px;padding:10px 12px}
.tile .value{display:block;font-size:26px;font-weight:600}
.tile .label{color:var(--muted);font-size:13px}
.tile.alert .value{color:var(--warn)}
.charts{display:grid;grid-template-columns:repeat(auto-fill,minmax(564px,1fr));gap:14px}
figure.chart{margin:0;background:#fff;border:1px solid var(--line);border-radius:8px;padding:10px;overflow-x:auto}
svg.chart{display:block}
svg.chart text{font:12px system-ui,-apple-system,"Segoe UI",Roboto,Arial,sans-serif;fill:var(--ink)}
svg.chart text.title{font-size:14px;font-weight:600}
svg.chart text.empty,svg.chart text.value{fill:var(--muted)}
svg.chart rect{fill:var(--accent)}
.table-wrap{overflow-x:auto}
table{border-collapse:collapse;width:100%;background:#fff;font-size:14px}
th,td{border:1px solid var(--line);padding:5px 8px;text-align:left;vertical-align:top}
td{unicode-bidi:plaintext;overflow-wrap:anywhere}
th{background:#eef1f5;white-space:nowrap}
th button{all:unset;cursor:pointer}
th[aria-sort=ascending] button::after{content:" \25B2"}
th[aria-sort=descending] button::after{content:" \25BC"}
td.num{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
td.when{white-space:nowrap}
td.name{min-width:11em}
.condition{min-width:200px}
.condition+.condition{margin-top:6px}
code.expr{font:13px/1.4 ui-monospace,Consolas,"DejaVu Sans Mono",monospace;white-space:pre-wrap;overflow-wrap:anywhere}
details pre{white-space:pre-wrap;overflow-wrap:anywhere;font-size:12px;max-height:240px;overflow:auto;background:var(--bg);padding:6px;margin:4px 0 0}
details summary{cursor:pointer;color:var(--muted);font-size:12px}
.unknown{color:var(--warn)}
input.filter{margin:4px 0 6px;padding:4px 8px;width:280px;border:1px solid var(--line);border-radius:4px;font:inherit}
#alerts,#gaps,#names,#candidates{content-visibility:auto;contain-intrinsic-size:auto 1500px}
@media print{
#alerts,#gaps,#names,#candidates{content-visibility:visible}
body{background:#fff;font-size:11pt}
main{max-width:none;padding:0}
.table-wrap{overflow:visible}
input.filter,details summary{display:none}
figure.chart,.tile,tr{break-inside:avoid}
svg.chart{flex:none}
h2{break-after:avoid}
a{color:inherit}
}
)css";

// Sorting (a click on a column heading) and filtering (a search box above the
// table) for the tables marked "sortable"; marks the page "js" and, once done,
// data-ready="1".
const std::string_view kPageScript = R"js((function(){"use strict";
document.documentElement.classList.add("js");
document.querySelectorAll("table.sortable").forEach(function(t){
var body=t.tBodies[0];if(!body||!t.tHead)return;
var f=document.createElement("input");
f.type="search";f.className="filter";f.placeholder="Filter rows";f.setAttribute("aria-label","Filter rows");
f.addEventListener("input",function(){var q=f.value.toLowerCase();
Array.prototype.forEach.call(body.rows,function(r){r.hidden=q!==""&&r.textContent.toLowerCase().indexOf(q)<0;});});
t.parentNode.insertBefore(f,t);
var heads=t.tHead.rows[0].cells;
Array.prototype.forEach.call(heads,function(th,i){
var b=document.createElement("button");b.type="button";b.textContent=th.textContent;th.textContent="";th.appendChild(b);
b.addEventListener("click",function(){
var up=th.getAttribute("aria-sort")!=="ascending";
Array.prototype.forEach.call(heads,function(h){h.removeAttribute("aria-sort");});
th.setAttribute("aria-sort",up?"ascending":"descending");
var key=function(r){var c=r.cells[i];if(!c)return"";var k=c.getAttribute("data-sort");return k!==null?k:c.textContent.trim();};
var rows=Array.prototype.slice.call(body.rows);
var num=rows.every(function(r){var k=key(r);return k===""||!isNaN(Number(k));});
rows.sort(function(x,y){var a=key(x),c=key(y);var d=num?Number(a)-Number(c):a.localeCompare(c);return up?d:-d;});
rows.forEach(function(r){body.appendChild(r);});});});});
document.documentElement.setAttribute("data-ready","1");
})();
)js";

// The two hashes are those of kPageStyle and kPageScript exactly as they stand
// above (the browser test recomputes them): after any change to either, put in
// the new value, printf %s "$TEXT" | openssl dgst -sha256 -binary | base64.
const std::string_view kPagePolicy =
    "default-src 'none'; style-src 'sha256-J9SGFI6CVZ1d+SbjXL/9IU9BMNIu50PtCsEDO76WxuQ='; "
    "script-src 'sha256-T4W97/7ZYcgxLpHP9NBeogDdnYzb32gl3C82vSZ8KUE='; base-uri 'none'; "
    "form-action 'none'";

}  // namespace analyze
