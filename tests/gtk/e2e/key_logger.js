// Every key event the page sees goes to the test's server with the page's own clock, in order;
// a page adds reports of its own with report(kind, what). It shows the latest in #seen.
// At 200 keys a second the page must keep up: the reports go in batches, one request at a time,
// each with whatever came while the one before was on its way (a request of its own per key
// lost most of them), and the page shows them once a frame, not once a key.
let count = 0;
let waiting = [];
let sending = false;
let latest = [];
let showing = false;
const seen = document.getElementById('seen');
function sendWaiting() {
  if (sending || waiting.length === 0) return;
  sending = true;
  const batch = waiting;
  waiting = [];
  fetch('/log', {method: 'POST', body: batch.join('\n'), keepalive: true})
    .then(reply => {
      if (!reply.ok) throw new Error(reply.status);
    })
    .catch(() => {
      waiting = batch.concat(waiting);  // sent again after a moment
      return new Promise(resume => setTimeout(resume, 50));
    })
    .finally(() => {
      sending = false;
      sendWaiting();
    });
}
function show() {
  if (showing) return;
  showing = true;
  requestAnimationFrame(() => {
    showing = false;
    document.title = 'keys:' + count;
    seen.textContent = latest.join('\n');
  });
}
function report(kind, key) {
  const line = count + ' ' + kind + ' ' + key + ' ' + performance.now().toFixed(3);
  count += 1;
  latest = [line].concat(latest.slice(0, 15));
  waiting.push(line);
  sendWaiting();
  show();
}
addEventListener('keydown', e => report(e.repeat ? 'repeat' : 'keydown', e.key));
addEventListener('keyup', e => report('keyup', e.key));
addEventListener('load', () => report('load', '-'));
