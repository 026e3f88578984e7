/* A busy program: it computes through every frame and never waits, so that a run measures the
   processor core the way a game's busy frames do (decompressing, sorting, stepping objects).
   One source for the PC-Engine and the FAMICOM, built with cc65 by build.sh. Each round mixes
   integer arithmetic, table look-ups, block copies and a sort, then prints its round number and
   a checksum, so that a picture shows the program ran as the hardware would. */
#include <conio.h>
#include <string.h>

#define COUNT 48

static unsigned char values[COUNT];
static unsigned char copy[COUNT];
static unsigned int seed = 1;

/* A quarter of a sine wave, 0..255: look-ups with an index that wraps. */
static const unsigned char kSine[64] = {
    0,   6,   13,  19,  25,  31,  37,  44,  50,  56,  62,  68,  74,  80,  86,  92,
    98,  103, 109, 115, 120, 126, 131, 136, 142, 147, 152, 157, 162, 167, 171, 176,
    180, 185, 189, 193, 197, 201, 205, 208, 212, 215, 219, 222, 225, 228, 231, 233,
    236, 238, 240, 242, 244, 246, 247, 249, 250, 251, 252, 253, 254, 254, 255, 255};

static unsigned char Sine(unsigned char angle) {
  unsigned char i = angle & 63;
  switch (angle >> 6) {
    case 0: return kSine[i];
    case 1: return kSine[63 - i];
    case 2: return (unsigned char)(255 - kSine[i]);
    default: return (unsigned char)(255 - kSine[63 - i]);
  }
}

static unsigned int Random(void) {
  seed = seed * 25173u + 13849u;
  return seed;
}

static void Fill(void) {
  unsigned char i;
  for (i = 0; i < COUNT; ++i) values[i] = (unsigned char)(Random() >> 8) ^ Sine(i * 5);
}

static void Sort(unsigned char* a, unsigned char n) {
  unsigned char i, j, v;
  for (i = 1; i < n; ++i) {
    v = a[i];
    for (j = i; j > 0 && a[j - 1] > v; --j) a[j] = a[j - 1];
    a[j] = v;
  }
}

static unsigned int Checksum(const unsigned char* a, unsigned char n) {
  unsigned int sum = 0;
  unsigned char i;
  for (i = 0; i < n; ++i) sum = (sum << 1 | sum >> 15) + a[i] * (unsigned int)(i + 1);
  return sum;
}

void main(void) {
  unsigned int round = 0;
  unsigned int sum;
  clrscr();
  cputsxy(2, 2, "BUSY");
  for (;;) {
    Fill();
    memcpy(copy, values, COUNT);
    Sort(copy, COUNT);
    sum = Checksum(copy, COUNT) ^ (unsigned int)(Random() % 1000u) / 7u;
    gotoxy(2, 4);
    cprintf("ROUND %5u", ++round);
    gotoxy(2, 5);
    cprintf("SUM   %04X", sum);
  }
}
