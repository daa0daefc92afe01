/*
 * Builds the guest page by filling placeholders in one HTML template: the page address's QR code,
 * the address as text, an optional PIN field and the character limit. The page's script counts
 * characters with Array.from and disables sending at 0 or over the limit. It posts JSON {text,
 * pin} to /guest/messages and shows either the server's error text or its own message in the
 * result area.
 */
#include "remote/GuestPage.h"

#include "remote/GuestBook.h"
#include "remote/QrCode.h"

namespace {

// The page's own script counts characters as the program does (one for each, emoji included) and
// shows every answer through textContent: nothing a guest types becomes markup.
const char kPage[] = R"HTML(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>发送祝福</title>
<style>
body{margin:0;font-family:sans-serif;background:#f4f1ea;color:#222}
main{max-width:32rem;margin:0 auto;padding:1.2rem}
h1{font-size:1.5rem;margin:.4rem 0 1rem}
label{display:block;margin:.8rem 0 .3rem;font-weight:bold}
textarea,input{box-sizing:border-box;width:100%;font-size:1.1rem;padding:.6rem;border:1px solid #999;border-radius:.4rem;background:#fff}
textarea{height:7rem;resize:none}
#count{text-align:right;color:#666;font-size:.9rem;margin-top:.2rem}
#count.over{color:#b00020;font-weight:bold}
button{width:100%;margin-top:1rem;padding:.8rem;font-size:1.2rem;border:0;border-radius:.4rem;background:#c0392b;color:#fff}
button:disabled{background:#aaa}
#result{min-height:1.5rem;margin-top:1rem;font-size:1rem}
#result.ok{color:#1b5e20}
#result.bad{color:#b00020}
.qr{text-align:center;margin-top:1.5rem;color:#666;font-size:.85rem}
.qr svg{width:9rem;height:9rem}
</style>
</head>
<body>
<main>
<h1>发送祝福到大屏幕</h1>
<form id="form">
<label for="text">留言</label>
<textarea id="text" name="text" placeholder="例如：祝小王生日快乐！" autocomplete="off"></textarea>
<div id="count">0/@MAX@</div>
@PIN@<button id="send" type="submit">发送</button>
</form>
<div id="result" role="status"></div>
<div class="qr">@QR@<div>扫码打开本页：@ADDRESS@</div></div>
</main>
<script>
(function(){
var max=@MAX@;
var text=document.getElementById('text');
var count=document.getElementById('count');
var send=document.getElementById('send');
var result=document.getElementById('result');
var pin=document.getElementById('pin');
function chars(s){return Array.from(s).length;}
function update(){
  var n=chars(text.value);
  count.textContent=n+'/'+max;
  count.className=n>max?'over':'';
  send.disabled=n===0||n>max;
}
text.addEventListener('input',update);
update();
document.getElementById('form').addEventListener('submit',function(e){
  e.preventDefault();
  send.disabled=true;
  result.className='';
  result.textContent='正在发送…';
  var body={text:text.value};
  if(pin){body.pin=pin.value;}
  fetch('/guest/messages',{method:'POST',headers:{'Content-Type':'application/json'},body:JSON.stringify(body)})
    .then(function(r){return r.json().then(function(j){return {ok:r.ok,j:j};});})
    .then(function(a){
      if(a.ok){result.className='ok';result.textContent='已收到，等待主持人审核后上屏';text.value='';}
      else{result.className='bad';result.textContent=a.j.error||'发送失败';}
      update();
    })
    .catch(function(){result.className='bad';result.textContent='网络错误，请重试';update();});
});
})();
</script>
</body>
</html>
)HTML";

// Inserted at @PIN@ only when a PIN is asked; the script adds body.pin only when an element with
// id pin exists, so without this field no pin is sent.
const char kPinField[] = R"HTML(<label for="pin">房间密码</label>
<input id="pin" name="pin" inputmode="numeric" pattern="[0-9]*" maxlength="4" autocomplete="off">
)HTML";

} // namespace

QString htmlEscaped(const QString& text)
{
    // toHtmlEscaped covers &, <, > and the double quote; the single quote is added so the text may
    // also stand in a single-quoted attribute.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return escaped;
}

QByteArray guestPageHtml(const QString& pageAddress, bool pinAsked)
{
    // The template is UTF-8; decoding it first lets the replacements work on characters, and
    // toUtf8 encodes the result again.
    QString page = QString::fromUtf8(kPage);
    // When encodeQr gives nothing, @QR@ becomes empty and the page shows only the address line.
    const std::optional<QrMatrix> qr = encodeQr(pageAddress.toUtf8());
    page.replace(QLatin1String("@QR@"), qr ? qrSvg(*qr, 4) : QString());
    // Only the address is escaped; the SVG from qrSvg and the PIN field go in as markup.
    page.replace(QLatin1String("@ADDRESS@"), htmlEscaped(pageAddress));
    page.replace(QLatin1String("@PIN@"), pinAsked ? QString::fromUtf8(kPinField) : QString());
    // @MAX@ stands twice, in the count text and as the script's max; replace() fills both, so page
    // and GuestBook share kMaxCharacters (60).
    page.replace(QLatin1String("@MAX@"), QString::number(GuestBook::kMaxCharacters));
    return page.toUtf8();
}
