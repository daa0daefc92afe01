// Opens the guest page in the system's chromium at a phone's size, types a greeting, checks the live
// count, sends it and waits for the page's answer. Prints one line: "sent <status text>" or the fault.
// usage: node guest.js CHROMIUM URL TEXT [PIN] [SCREENSHOT.png]
'use strict';
const puppeteer = require('puppeteer-core');

async function main() {
  const [chromium, url, text, pin, screenshot] = process.argv.slice(2);
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // Root in a container has no user namespace for the sandbox.
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
    // Anything the page asks of another place fails the test: it has to work without the internet.
    const outside = [];
    page.on('request', (r) => { if (!r.url().startsWith(new URL(url).origin) && !r.url().startsWith('data:')) outside.push(r.url()); });
    await page.goto(url, {waitUntil: 'load'});
    await page.type('#text', text);
    const count = await page.$eval('#count', (e) => e.textContent);
    const expected = Array.from(text).length + '/60';
    if (count !== expected) throw new Error('count shows ' + count + ', not ' + expected);
    if (pin) await page.type('#pin', pin);
    if (screenshot) await page.screenshot({path: screenshot});
    await page.click('#send');
    await page.waitForFunction(() => {
      const r = document.getElementById('result');
      return r.className === 'ok' || r.className === 'bad';
    }, {timeout: 10000});
    const result = await page.$eval('#result', (e) => e.className + ' ' + e.textContent);
    if (outside.length) throw new Error('asked elsewhere: ' + outside.join(' '));
    console.log('sent ' + result);
  } finally {
    await browser.close();
  }
}

main().catch((e) => { console.log('fault ' + e.message); process.exit(1); });
