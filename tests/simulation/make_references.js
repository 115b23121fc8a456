// Writes the calendar's reference tables from the pinned npm packages (make_references.sh runs it):
//   holidays.txt   "YYYY-MM-DD" for each national holiday of 1980-2030 (@holiday-jp/holiday_jp)
//   new_moons.txt  each new moon of 1900-2100, as days since J2000.0 in universal time
//   chuki.txt      each major solar term (longitude a multiple of 30) of 1900-2100: "lon ut"
//   lunar_months.txt  each lunisolar month of 1900-2100 by the usual rule: "YYYY-MM-DD month leap"
// Times come from astronomy-engine (apparent geocentric longitudes).
'use strict';
const fs = require('fs');
const path = require('path');
const Astronomy = require('astronomy-engine');
const holidays = require('@holiday-jp/holiday_jp/lib/holidays.js');

const out = process.argv[2];
const write = (name, lines) => fs.writeFileSync(path.join(out, name), lines.join('\n') + '\n');

write('holidays.txt', Object.keys(holidays).filter((d) => d >= '1980-01-01' && d <= '2030-12-31').sort());

const start = Astronomy.MakeTime(new Date(Date.UTC(1899, 10, 1)));
const end = Astronomy.MakeTime(new Date(Date.UTC(2101, 2, 1))).ut;

const moons = [];
for (let t = start; ; ) {
  const m = Astronomy.SearchMoonPhase(0, t, 40);
  if (!m || m.ut > end) break;
  moons.push(m.ut);
  t = m.AddDays(5);
}
write('new_moons.txt', moons.map((u) => u.toFixed(8)));

const terms = [];
for (let t = start; ; ) {
  // The next multiple of 30 degrees after the Sun's longitude now.
  const lon = Astronomy.SunPosition(t).elon;
  const target = (Math.floor(lon / 30 + 1e-9) * 30 + 30) % 360;
  const s = Astronomy.SearchSunLongitude(target, t, 40);
  if (!s || s.ut > end) break;
  terms.push([target, s.ut]);
  t = s.AddDays(5);
}
write('chuki.txt', terms.map(([l, u]) => `${l} ${u.toFixed(8)}`));

// Local (UTC+9) day numbers and the usual month rule: the month holding the winter solstice
// is the 11th; in a span of 13 months between two such months the first month without a
// major term is the leap month.
const localDay = (ut) => Math.floor(ut + 0.5 + 0.375);  // whole days since 2000-01-01 00:00 local
const moonDays = moons.map(localDay);
const termDays = terms.map(([l, u]) => [l, localDay(u)]);
const months = [];
for (let i = 0; i + 1 < moonDays.length; ++i) {
  const inMonth = termDays.filter(([, d]) => d >= moonDays[i] && d < moonDays[i + 1]).map(([l]) => l);
  months.push({ start: moonDays[i], terms: inMonth });
}
const winter = months.map((m, i) => (m.terms.includes(270) ? i : -1)).filter((i) => i >= 0);
const table = [];
for (let w = 0; w + 1 < winter.length; ++w) {
  const a = winter[w], b = winter[w + 1];
  let leapDone = b - a !== 13;  // twelve months: no leap month
  let n = 11;
  for (let i = a; i < b; ++i) {
    let leap = 0;
    if (i > a) {
      if (!leapDone && months[i].terms.length === 0) {
        leap = 1;  // numbered after the month before it
        leapDone = true;
      } else {
        n = (n % 12) + 1;
      }
    }
    const date = new Date(Date.UTC(2000, 0, 1) + months[i].start * 86400000);
    table.push(`${date.toISOString().slice(0, 10)} ${n} ${leap}`);
  }
}
write('lunar_months.txt', table);
