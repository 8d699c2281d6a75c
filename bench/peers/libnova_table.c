/* A table of a comet's geocentric place with libnova (Debian libnova-dev),
 * the peer the program's sparse tables are measured against
 * (bench/peers.sh): ln_get_ell_body_equ_coords, two-body motion of an
 * elliptical orbit, one row a step, written as text (date, RA h m s, Dec
 * d m s, delta and r in AU).
 *   libnova_table Q E PERI NODE INCL PERIHELION_JD FIRST_JD STEP_DAYS ROWS */
#include <libnova/libnova.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 10) {
    fprintf(stderr, "usage: libnova_table Q E PERI NODE INCL PERIHELION_JD FIRST_JD STEP_DAYS ROWS\n");
    return 2;
  }
  const double q = atof(argv[1]), e = atof(argv[2]);
  struct ln_ell_orbit orbit;
  orbit.a = q / (1.0 - e);
  orbit.e = e;
  orbit.w = atof(argv[3]);
  orbit.omega = atof(argv[4]);
  orbit.i = atof(argv[5]);
  orbit.JD = atof(argv[6]);
  orbit.n = ln_get_ell_mean_motion(orbit.a);
  const double first = atof(argv[7]), step = atof(argv[8]);
  const long rows = atol(argv[9]);
  for (long k = 0; k < rows; ++k) {
    const double jd = first + step * (double)k;
    struct ln_equ_posn place;
    ln_get_ell_body_equ_coords(jd, &orbit, &place);
    struct lnh_equ_posn hms;
    ln_equ_to_hequ(&place, &hms);
    struct ln_date date;
    ln_get_date(jd, &date);
    printf("%04d-%02d-%02d %02d:%02d  %02d %02d %05.2f  %c%02d %02d %04.1f  %12.9f  %12.9f\n", date.years,
           date.months, date.days, date.hours, date.minutes, hms.ra.hours, hms.ra.minutes, hms.ra.seconds,
           hms.dec.neg ? '-' : '+', hms.dec.degrees, hms.dec.minutes, hms.dec.seconds,
           ln_get_ell_body_earth_dist(jd, &orbit), ln_get_ell_body_solar_dist(jd, &orbit));
  }
  return 0;
}
