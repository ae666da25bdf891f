/* board.h: what the ATmega328P examples share, the serial port (BAUD, 8 data bits, no
 * parity, 1 stop bit; F_CPU and BAUD defined by the build) and the end of a run. */
#ifndef BOARD_H
#define BOARD_H

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <util/setbaud.h>

static inline void serialStart(void) {
    UBRR0 = UBRR_VALUE;
#if USE_2X
    UCSR0A = _BV(U2X0);
#endif
    UCSR0B = _BV(TXEN0);
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
}

/* TXC0 is never cleared: nothing waits for it, and simavr slows the polling of UCSR0A
 * down while neither TXC0 nor RXC0 is set. */
static inline void serialPut(char c) {
    loop_until_bit_is_set(UCSR0A, UDRE0);
    UDR0 = c;
}

/* Idle, the default sleep mode, keeps the USART running, so the last byte still goes out;
 * with interrupts off nothing wakes the CPU again (and simavr ends the run). */
static inline void stop(void) {
    cli();
    sleep_enable();
    sleep_cpu();
}

#endif
