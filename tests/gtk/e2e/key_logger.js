// Every key event the page sees goes to the test's server with the page's own clock, in order;
// a page adds reports of its own with report(kind, what). It shows the latest in #seen.
let count = 0;
const seen = document.getElementById('seen');
function report(kind, key) {
  const line = count + ' ' + kind + ' ' + key + ' ' + performance.now().toFixed(3);
  count += 1;
  document.title = 'keys:' + count;
  seen.textContent = (line + '\n' + seen.textContent).slice(0, 600);
  fetch('/log', {method: 'POST', body: line, keepalive: true});
}
addEventListener('keydown', e => report(e.repeat ? 'repeat' : 'keydown', e.key));
addEventListener('keyup', e => report('keyup', e.key));
addEventListener('load', () => report('load', '-'));
